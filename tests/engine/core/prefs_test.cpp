#include "engine/core/prefs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_text(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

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

}  // namespace
