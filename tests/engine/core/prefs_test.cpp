// The settings store: its text format, then the file behind it (atomic writes, a damaged
// file set aside, kills at any moment, a full disk and a read-only folder).
//
// Sections: text; the file; kills, a full disk, a read-only folder.

#include "engine/core/prefs.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/scene/registry.h"
#include "game/registry.h"

namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_text(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// ---- text

TEST(Prefs, SerializeIsSortedAndReadsBackExactly) {
    engine::Prefs prefs;
    prefs.set_float("volume", 0.8f);
    prefs.set_int("kaspulkees", 1);
    prefs.set_float("sensitivity", 1.0f);
    EXPECT_EQ(prefs.serialize(),
              "{\n"
              "  \"kaspulkees\": {\"int\": 1},\n"
              "  \"sensitivity\": {\"float\": 1.0},\n"
              "  \"volume\": {\"float\": 0.8}\n"
              "}\n");

    const std::vector<float> floats = {0.175f,
                                       0.1f,
                                       1.0f / 3.0f,
                                       -2.5e-7f,
                                       16777215.0f,
                                       std::numeric_limits<float>::max(),
                                       std::numeric_limits<float>::denorm_min(),
                                       -0.0f};
    for (std::size_t i = 0; i < floats.size(); ++i) prefs.set_float(std::to_string(i), floats[i]);
    prefs.set_int("min", std::numeric_limits<std::int32_t>::min());
    prefs.set_int("max", std::numeric_limits<std::int32_t>::max());

    std::string error = "stale";
    const engine::Prefs back = engine::Prefs::parse(prefs.serialize(), &error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(back.values(), prefs.values());  // the same floats exactly, and the same types
    EXPECT_EQ(back.serialize(), prefs.serialize());
}

TEST(Prefs, DamagedTextFallsBackToDefaults) {
    const std::string shape = R"( is not {"int":N} or {"float":X})";
    struct Case {
        const char* text;
        std::string error;
    };  // the error starts with "settings: " + error
    for (const Case& c : {
             Case{R"({"volume":{"float":0.5)", "not valid JSON at line 1, column 23"},  // cut short
             Case{"", "not valid JSON at line 1, column 1"},
             Case{R"([{"volume":{"float":0.5}}])", "the top level is array, not an object"},
             Case{"0.5", "the top level is number, not an object"},
             Case{R"({"kaspulkees":{"int":1},"volume":0.5})", R"("volume")" + shape},
             Case{R"({"volume":{"float":0.5,"int":1}})", R"("volume")" + shape},
             Case{R"({"volume":{"double":0.5}})", R"("volume")" + shape},
             Case{R"({"volume":{"float":"loud"}})", R"("volume")" + shape},
             Case{R"({"ismaskon":{"int":1.0}})", R"("ismaskon")" + shape},
             Case{R"({"ismaskon":{"int":true}})", R"("ismaskon")" + shape},
             Case{R"({"ismaskon":{"int":2147483648}})", R"("ismaskon" is out of range for an int (2147483648))"},
             Case{R"({"ismaskon":{"int":-2147483649}})", R"("ismaskon" is out of range for an int (-2147483649))"},
             Case{R"({"volume":{"float":1e39}})", R"("volume" is out of range for a float)"},
             Case{R"({"volume":{"float":1e999}})", "not valid JSON: number overflow"},
         }) {
        SCOPED_TRACE(c.text);
        std::string error;
        const engine::Prefs prefs = engine::Prefs::parse(c.text, &error);
        EXPECT_TRUE(prefs.values().empty());
        EXPECT_EQ(prefs.get_float("volume", 1.0f), 1.0f);
        EXPECT_EQ(error.rfind("settings: " + c.error, 0), 0u) << error;
    }
    std::string error;
    engine::Prefs::parse(R"({"volume":0.5})", &error);
    EXPECT_EQ(error, R"(settings: "volume" is not {"int":N} or {"float":X})");
}

TEST(Prefs, ValidTextReadsEachType) {
    std::string error = "stale";
    const engine::Prefs prefs =
        engine::Prefs::parse(R"({"volume":{"float":0.25},"kaspulkees":{"int":-3},"sensitivity":{"float":2}})", &error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(prefs.get_float("volume", 1.0f), 0.25f);
    EXPECT_EQ(prefs.get_int("kaspulkees", 0), -3);
    EXPECT_EQ(prefs.get_float("sensitivity", 0.175f), 2.0f);  // a whole number is a valid float
    EXPECT_EQ(prefs.find("kaspulkees"), engine::Prefs::Value(std::int32_t{-3}));
}

TEST(Prefs, ReadsAreTyped) {
    engine::Prefs prefs;
    prefs.set_int("ismaskon", 1);
    prefs.set_float("volume", 0.5f);
    EXPECT_EQ(prefs.get_int("ismaskon", 7), 1);
    EXPECT_EQ(prefs.get_float("ismaskon", 7.0f), 7.0f);  // stored as int
    EXPECT_EQ(prefs.get_int("volume", 7), 7);            // stored as float
    EXPECT_EQ(prefs.get_int("lukkonpeal", 7), 7);        // absent
    EXPECT_TRUE(prefs.has("volume"));
    EXPECT_FALSE(prefs.has("lukkonpeal"));
    EXPECT_EQ(prefs.find("lukkonpeal"), std::nullopt);

    prefs.set_float("ismaskon", 1.0f);  // a write replaces the type too
    EXPECT_EQ(prefs.get_int("ismaskon", 7), 7);
    EXPECT_EQ(prefs.get_float("ismaskon", 7.0f), 1.0f);
}

TEST(Prefs, OnWriteSeesEveryWrite) {
    engine::Prefs prefs;
    std::vector<std::pair<std::string, engine::Prefs::Value>> writes;
    prefs.on_write = [&](std::string_view key, const engine::Prefs::Value& value) {
        writes.emplace_back(std::string(key), value);
    };
    prefs.set_int("kaspulkees", 1);
    prefs.set_int("kaspulkees", 1);
    prefs.set_float("volume", 0.5f);
    const std::vector<std::pair<std::string, engine::Prefs::Value>> expected = {
        {"kaspulkees", std::int32_t{1}}, {"kaspulkees", std::int32_t{1}}, {"volume", 0.5f}};
    EXPECT_EQ(writes, expected);
}

// ---- the file

class PrefsFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("nh-prefs-" + std::to_string(std::random_device{}()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        path = (dir / "prefs.json").string();
    }
    void TearDown() override { fs::remove_all(dir); }

    engine::Prefs open() {
        return engine::Prefs::open_file(path, [this](std::string_view line) { log.emplace_back(line); });
    }

    fs::path dir;
    std::string path;
    std::vector<std::string> log;
};

TEST_F(PrefsFile, MissingFileIsAnEmptyStore) {
    engine::Prefs prefs = open();
    EXPECT_TRUE(prefs.values().empty());
    EXPECT_EQ(prefs.path(), path);
    EXPECT_TRUE(prefs.flush());  // nothing changed: nothing written
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(log.empty());
}

TEST_F(PrefsFile, FlushWritesAtomicallyAndOnlyWhenChanged) {
    engine::Prefs prefs = open();
    int flushes = 0;
    prefs.on_flush = [&] { ++flushes; };
    prefs.set_float("volume", 0.3f);
    prefs.set_int("kaspulkees", 1);
    EXPECT_TRUE(prefs.flush());
    EXPECT_EQ(read_text(path), prefs.serialize());
    EXPECT_FALSE(fs::exists(path + ".tmp"));
    EXPECT_EQ(flushes, 1);

    // Overwrite the file behind the store's back: a flush that writes would replace it.
    write_text(path, "sentinel");
    EXPECT_TRUE(prefs.flush());
    prefs.set_float("volume", 0.3f);  // the value it already holds
    EXPECT_TRUE(prefs.flush());
    EXPECT_EQ(read_text(path), "sentinel");
    EXPECT_EQ(flushes, 1);

    prefs.set_float("volume", 0.4f);
    EXPECT_TRUE(prefs.flush());
    EXPECT_EQ(flushes, 2);
    EXPECT_EQ(open().values(), prefs.values());
    EXPECT_TRUE(log.empty());
}

TEST_F(PrefsFile, FlushCreatesAMissingFolder) {
    path = (dir / "a" / "b" / "prefs.json").string();
    engine::Prefs prefs = open();
    prefs.set_int("lukkonpeal", 2);
    EXPECT_TRUE(prefs.flush());
    EXPECT_EQ(open().get_int("lukkonpeal", 0), 2);
}

TEST_F(PrefsFile, FailedFlushLogsAndKeepsTheChanges) {
    write_text(dir / "a", "a file where the folder should be");
    path = (dir / "a" / "prefs.json").string();
    engine::Prefs prefs = open();
    int flushes = 0;
    prefs.on_flush = [&] { ++flushes; };
    prefs.set_int("lukkonpeal", 2);
    EXPECT_FALSE(prefs.flush());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].rfind("settings: could not write \"" + path + "\" (", 0), 0u) << log[0];
    EXPECT_EQ(flushes, 0);

    fs::remove(dir / "a");
    EXPECT_TRUE(prefs.flush());  // still dirty: retried
    EXPECT_EQ(open().get_int("lukkonpeal", 0), 2);
}

TEST_F(PrefsFile, DamagedFileIsSetAside) {
    const std::string damaged = R"({"volume":{"float":0.5},"kaspulkees":{"int":"one"}})";
    write_text(path, damaged);
    write_text(path + ".damaged", "an older damaged file");
    engine::Prefs prefs = open();
    EXPECT_TRUE(prefs.values().empty());
    EXPECT_EQ(prefs.get_float("volume", 1.0f), 1.0f);
    const std::string line = "settings: \"" + path + "\" is damaged (" +
                             R"("kaspulkees" is not {"int":N} or {"float":X})" + "); set aside as \"" + path +
                             ".damaged\", using the defaults";
    EXPECT_EQ(log, std::vector<std::string>{line});
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(read_text(path + ".damaged"), damaged);

    prefs.set_float("volume", 0.7f);
    EXPECT_TRUE(prefs.flush());
    EXPECT_EQ(open().get_float("volume", 1.0f), 0.7f);
    EXPECT_EQ(log.size(), 1u);
}

// ---- kills, a full disk, a read-only folder

// What a player loses when a phone kills the game (the day reached, the volume, the look's
// sensitivity, the difficulty), all made from one counter, so that a file mixing two writes
// would show.
void write_progress(engine::Prefs& prefs, int n) {
    prefs.set_int("day", n);
    prefs.set_float("volume", static_cast<float>(n % 101) / 100.0f);
    prefs.set_float("sensitivity", 0.05f + static_cast<float>(n % 96) / 100.0f);
    prefs.set_int("difficulty", n % 3 + 1);
}

// The counter of a store written by write_progress, or -1 when its values are not one whole
// write.
int progress_of(const engine::Prefs& prefs) {
    const int n = prefs.get_int("day", -1);
    engine::Prefs whole;
    write_progress(whole, n);
    return n >= 0 && whole.values() == prefs.values() ? n : -1;
}

int progress_in(const std::string& path) {
    std::string error;
    engine::Prefs stored = engine::Prefs::parse(read_text(path), &error);
    return error.empty() ? progress_of(stored) : -1;
}

// A child writes the store over and over, flushing every time and telling each flush that
// succeeded, until it is killed with SIGKILL at a random moment. The file then always holds a
// whole store: the last flush the child told of, or the one it was writing.
TEST_F(PrefsFile, EveryKillLeavesTheLastFlushOrTheOneBeingWritten) {
    {
        engine::Prefs prefs = open();
        write_progress(prefs, 0);
        ASSERT_TRUE(prefs.flush());
    }
    std::mt19937 random(12);
    int on_file = 0;
    int cut_short = 0;  // kills that came in the middle of a write: a FILE.tmp was left behind
    constexpr int kills = 300;
    for (int i = 0; i < kills; ++i) {
        SCOPED_TRACE("kill " + std::to_string(i));
        int flushes[2];
        ASSERT_EQ(::pipe(flushes), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(flushes[0]);
            engine::Prefs prefs = engine::Prefs::open_file(path, {});
            for (int n = progress_of(prefs) + 1;; ++n) {
                write_progress(prefs, n);
                if (prefs.flush() && ::write(flushes[1], &n, sizeof n) != sizeof n) ::_exit(1);
            }
        }
        ::close(flushes[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 4000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        int last_flushed = on_file;
        for (int n; ::read(flushes[0], &n, sizeof n) == sizeof n;) last_flushed = n;
        ::close(flushes[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped before the kill";
        if (fs::exists(path + ".tmp")) ++cut_short;

        on_file = progress_in(path);
        ASSERT_TRUE(on_file == last_flushed || on_file == last_flushed + 1)
            << "the file holds " << (on_file < 0 ? "no whole store" : std::to_string(on_file))
            << "; the last flush wrote " << last_flushed;
    }
    EXPECT_GT(cut_short, 0) << "no kill came during a write, so none tested one";
    std::cout << "[ kills    ] " << kills << " kills, " << cut_short << " in the middle of a write, counter at "
              << on_file << "\n";
}

TEST_F(PrefsFile, AStaleTemporaryFileIsRemovedByTheNextOpenAndReplacedByTheNextWrite) {
    {
        engine::Prefs prefs = open();
        write_progress(prefs, 4);
        ASSERT_TRUE(prefs.flush());
    }
    write_text(path + ".tmp", R"({"day":{"int":5},"vol)");  // a write cut short
    engine::Prefs prefs = open();
    EXPECT_FALSE(fs::exists(path + ".tmp"));
    EXPECT_EQ(progress_of(prefs), 4);

    write_text(path + ".tmp", "left by another copy of the game, killed");
    write_progress(prefs, 6);
    EXPECT_TRUE(prefs.flush());
    EXPECT_FALSE(fs::exists(path + ".tmp"));
    EXPECT_EQ(progress_in(path), 6);
    EXPECT_TRUE(log.empty());
}

// Runs `body` in a child process that sees a 64 KiB tmpfs mounted on `dir`, in a mount
// namespace of its own, so that the writes really fail as on a full or read-only disk (a
// folder without write permission stops no one when the tests run as root). Returns what the
// body found wrong, "" when nothing; "skip: ..." when this system allows no such mount.
std::string with_small_filesystem(const fs::path& dir, const std::function<std::string()>& body) {
    int out[2];
    if (::pipe(out) != 0) return std::string("pipe: ") + std::strerror(errno);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        auto finish = [&](const std::string& message) {
            if (::write(out[1], message.data(), message.size()) < 0) ::_exit(2);
            ::_exit(0);
        };
        const uid_t uid = ::getuid();
        if (::unshare(CLONE_NEWNS) != 0) {
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
                finish(std::string("skip: no mount namespace (") + std::strerror(errno) + ")");
            std::ofstream("/proc/self/setgroups") << "deny";
            std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
        }
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("nh-test", dir.c_str(), "tmpfs", 0, "size=64k") != 0)
            finish(std::string("skip: no tmpfs mount (") + std::strerror(errno) + ")");
        finish(body());
    }
    ::close(out[1]);
    std::string result;
    char buf[512];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) result.append(buf, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) result += " (the child ended with status " + std::to_string(status) + ")";
    return result;
}

// A full disk, then a read-only one: each failed write logs one line, leaves the file as last
// flushed and keeps the changes in memory, and the game goes on (a screen change still
// opens the screen); once there is room again, the next flush writes them.
TEST_F(PrefsFile, AFullOrReadOnlyDiskLogsOneLineAndKeepsTheLastFlush) {
    const std::string found = with_small_filesystem(dir, [&]() -> std::string {
        std::string wrong;
        auto expect = [&](bool holds, const std::string& what) {
            if (!holds) wrong += what + "; ";
        };
        engine::Prefs prefs = open();
        write_progress(prefs, 1);
        expect(prefs.flush(), "the first flush failed");

        std::FILE* filler = std::fopen((dir / "filler").c_str(), "wb");
        const std::string block(4096, 'x');
        while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() && std::fflush(filler) == 0) {
        }
        std::fclose(filler);
        write_progress(prefs, 2);
        expect(!prefs.flush(), "a flush to a full disk told of success");
        expect(log.size() == 1 && log.back().find("No space left on device") != std::string::npos,
               "a full disk: " + (log.empty() ? std::string("no log line") : log.back()));
        expect(progress_in(path) == 1, "a full disk changed the file");
        expect(!fs::exists(path + ".tmp"), "a full disk left the temporary file");
        expect(progress_of(prefs) == 2, "a full disk lost the change in memory");
        fs::remove(dir / "filler");
        expect(prefs.flush() && progress_in(path) == 2, "the flush after the disk had room again");

        if (::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            return std::string("skip: no read-only remount (") + std::strerror(errno) + ")";
        write_progress(prefs, 3);
        expect(!prefs.flush(), "a flush to a read-only disk told of success");
        expect(log.size() == 2 && log.back().find("Read-only file system") != std::string::npos,
               "a read-only disk: " + (log.size() < 2 ? std::string("no new log line") : log.back()));
        expect(progress_in(path) == 2, "a read-only disk changed the file");

        // The engine flushes at a screen change: the new screen opens all the same.
        game::register_all(engine::registry());
        engine::EngineConfig config;
        config.echo_log = false;
        config.prefs_path = path;
        engine::Engine engine(config);
        engine.prefs.set_int("day", 9);
        std::string error;
        expect(engine.open_screen_now("avascene", &error), "the screen did not open: " + error);
        engine.run_frame(1.0 / 60.0);
        int failed_writes = 0;
        for (const std::string& line : engine.log.lines()) failed_writes += line.starts_with("settings: could not write");
        expect(failed_writes == 1, "the screen change logged " + std::to_string(failed_writes) + " failed writes");
        expect(engine.scene() && engine.fatal_error().empty(), "the game stopped");
        return wrong;
    });
    if (found.starts_with("skip: ")) GTEST_SKIP() << found;
    EXPECT_EQ(found, "");
}

}  // namespace
