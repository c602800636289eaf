/*
 * Expands a run's options into one set of options per game, then plays the games in this process
 * or in forked workers. A worker claims game indices from a board in shared memory and sends each
 * finished record down its own pipe as one line of JSON. The parent polls the pipes, files each
 * record under its index and, once the pipes have closed, reaps the workers. The board has to be
 * mapped before the first fork; it outlives the workers, so a game without a record can be given
 * an error telling how the worker that took it ended.
 */
#include "bot/nights.h"

#include <poll.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <new>
#include <string>
#include <thread>

#include "bot/report.h"

namespace bot {

namespace {

// Writes all of `text` to `fd`, through interruptions and short writes.
bool write_all(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write of nothing counts as a failure too, so the loop cannot spin on a descriptor that
        // takes no bytes.
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

class ProgressBar {
public:
    explicit ProgressBar(int total, bool shown) : total_(total), shown_(shown) {}
    void update(int done, int escapes) {
        if (!shown_) return;
        const auto now = std::chrono::steady_clock::now();
        // Redraws at most ten times a second, but the last game gets through at once, as its
        // update also ends the line.
        if (done < total_ && now - last_ < std::chrono::milliseconds(100)) return;
        last_ = now;
        constexpr int width = 40;
        // The division rounds down, so the bar is full only when every game is done: 7 of 30 games
        // fill 7 * 40 / 30 = 9 cells. A run of no games shows a full bar instead of dividing by
        // zero.
        const int filled = total_ > 0 ? done * width / total_ : width;
        std::string bar(static_cast<std::size_t>(filled), '#');
        bar.resize(width, '.');
        std::fprintf(stderr, "\r  [%s] %d/%d games, %d escapes", bar.c_str(), done, total_, escapes);
        if (done >= total_) std::fputc('\n', stderr);
        std::fflush(stderr);
    }

private:
    int total_;
    bool shown_;
    std::chrono::steady_clock::time_point last_{};
};

// The workers' shared board, in memory mapped before they fork: the next game nobody has
// taken yet, and which worker took each game. Games differ in length by several nights, so
// each worker takes the next one when it is free rather than a fixed share of them, and the
// last games do not wait behind one worker's long share.
class Board {
public:
    // An atomic that is not lock-free may keep its lock in memory private to each process, where
    // it would not hold the other workers off.
    static_assert(std::atomic<std::size_t>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
                  "the board is shared between processes");
    // The counter comes first in the mapping, then one int for each game. Being shared, the pages
    // stay common to parent and children after a fork. The counter also keeps the size above zero
    // for an empty list, as mmap refuses a length of zero.
    explicit Board(std::size_t games)
        : games_(games),
          size_(sizeof(std::atomic<std::size_t>) + games * sizeof(std::atomic<int>)),
          memory_(::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0)) {
        if (memory_ == MAP_FAILED) {
            memory_ = nullptr;
            return;
        }
        next_ = new (memory_) std::atomic<std::size_t>(0);
        taken_by_ = reinterpret_cast<std::atomic<int>*>(static_cast<char*>(memory_) + sizeof(std::atomic<std::size_t>));
        // Worker numbers start at 0, so -1 marks a game that nobody has taken.
        for (std::size_t i = 0; i < games; ++i) new (&taken_by_[i]) std::atomic<int>(-1);
    }
    ~Board() {
        if (memory_) ::munmap(memory_, size_);
    }
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    bool ready() const { return memory_ != nullptr; }
    // The next game for worker `self`, marked as its own; false when none is left.
    bool take(int self, std::size_t& game) {
        // The atomic add gives each index to one caller only, with no lock. The counter runs on
        // past the end: with 5 games and 3 workers that all finish it stops at 8, since each
        // worker's last call is turned away.
        game = next_->fetch_add(1);
        if (game >= games_) return false;
        taken_by_[game].store(self);
        return true;
    }
    int taken_by(std::size_t game) const { return taken_by_[game].load(); }

private:
    std::size_t games_;
    std::size_t size_;
    void* memory_;
    std::atomic<std::size_t>* next_ = nullptr;
    std::atomic<int>* taken_by_ = nullptr;
};

// Plays games until the board is empty or the pipe fails. The newline marks the end of a record:
// dump() without an indent writes everything on one line and escapes line breaks inside strings.
void worker(const std::vector<GameOptions>& games, Board& board, int self, int fd) {
    for (std::size_t i; board.take(self, i);) {
        const GameRecord record = play_game(games[i]);
        nlohmann::json line = {{"index", i}, {"record", to_json(record)}};
        if (!write_all(fd, line.dump() + "\n")) return;
    }
}

}  // namespace

std::vector<GameOptions> games_of(const NightsOptions& o) {
    std::vector<GameOptions> games;
    for (int i = 0; i < o.games; ++i) {
        GameOptions g = o.base;
        const auto index = static_cast<std::uint32_t>(i);
        if (o.difficulty > 0) {
            g.seed = o.seed + index;
            g.difficulty = o.difficulty;
        } else {
            // Three games in a row share a house: from seed 10, game 4 gets seed 10 + 4 / 3 = 11
            // and difficulty 4 % 3 + 1 = 2.
            g.seed = o.seed + index / 3;
            g.difficulty = static_cast<int>(index % 3) + 1;
        }
        games.push_back(g);
    }
    return games;
}

std::vector<GameRecord> play_games(const std::vector<GameOptions>& games, int jobs, bool progress) {
    std::vector<GameRecord> records(games.size());
    std::vector<bool> done(games.size(), false);
    ProgressBar bar(static_cast<int>(games.size()), progress);
    int finished = 0, escapes = 0;
    // hardware_concurrency may return 0 when the number of cores is unknown.
    if (jobs <= 0) jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // There are never more workers than games. The inner max keeps one job for an empty list,
    // which then takes the branch below and returns no records.
    jobs = std::min<int>(jobs, static_cast<int>(std::max<std::size_t>(games.size(), 1)));

    if (jobs == 1) {
        // Nothing is forked here, so a crash in a game ends the whole run instead of costing that
        // game alone.
        for (std::size_t i = 0; i < games.size(); ++i) {
            records[i] = play_game(games[i]);
            escapes += records[i].escaped ? 1 : 0;
            bar.update(++finished, escapes);
        }
        return records;
    }

    struct Worker {
        pid_t pid = -1;
        int fd = -1;
        std::string pending;
    };
    std::vector<Worker> workers(static_cast<std::size_t>(jobs));
    Board board(games.size());
    if (!board.ready()) {
        for (std::size_t i = 0; i < games.size(); ++i) {
            records[i] = failed_game(games[i], "the workers' shared memory could not be mapped");
            bar.update(++finished, escapes);
        }
        return records;
    }
    // Text still in the buffers would be copied into each child and could come out a second time
    // when the child prints.
    std::cout.flush();
    std::cerr.flush();
    for (std::size_t k = 0; k < workers.size(); ++k) {
        int ends[2];
        // Failing to start a worker is not fatal: those already running share out the whole board
        // between them, and the entries left over keep a pid of -1.
        if (::pipe(ends) != 0) break;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(ends[0]);
            // The fork also copied the read ends of the earlier workers' pipes. Their write ends
            // are not among them, because the parent closes its copy before the next fork;
            // otherwise a later worker would hold an earlier pipe open and delay its end of file.
            for (std::size_t j = 0; j < k; ++j) ::close(workers[j].fd);
            // The child must not run on into the parent's code below. Leaving by _exit also skips
            // the exit handlers and static destructors it inherited.
            worker(games, board, static_cast<int>(k), ends[1]);
            ::close(ends[1]);
            ::_exit(0);
        }
        ::close(ends[1]);
        if (pid < 0) {
            ::close(ends[0]);
            break;
        }
        workers[k] = {pid, ends[0], {}};
    }

    std::vector<pollfd> fds;
    char buffer[1 << 16];
    for (;;) {
        fds.clear();
        for (const Worker& w : workers)
            if (w.fd >= 0) fds.push_back({w.fd, POLLIN, 0});
        if (fds.empty()) break;
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (Worker& w : workers) {
            if (w.fd < 0) continue;
            // A hang-up still calls for a read: what is left in the pipe comes out first, and the
            // read of 0 after it is what closes the descriptor.
            auto it = std::find_if(fds.begin(), fds.end(), [&](const pollfd& p) { return p.fd == w.fd; });
            if (it == fds.end() || !(it->revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t n = ::read(w.fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ::close(w.fd);
                w.fd = -1;
                continue;
            }
            w.pending.append(buffer, static_cast<std::size_t>(n));
            // A read may stop in mid-line or bring several lines. Whole lines are cut from the
            // front and the rest waits: reads of "A\nB" and "C\n" give A, then BC. The tail of a
            // worker killed while writing is never parsed.
            for (std::size_t eol; (eol = w.pending.find('\n')) != std::string::npos;) {
                const std::string line = w.pending.substr(0, eol);
                w.pending.erase(0, eol + 1);
                const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
                if (j.is_discarded() || !j.contains("index") || !j.contains("record")) continue;
                const std::size_t i = j["index"].get<std::size_t>();
                std::string error;
                // A record that fails to parse may be left half filled, but its game stays not
                // done, so the last loop overwrites it.
                if (i >= records.size() || done[i] || !from_json(j["record"], records[i], error)) continue;
                done[i] = true;
                escapes += records[i].escaped ? 1 : 0;
                bar.update(++finished, escapes);
            }
        }
    }

    // One text for each worker, even one that ended normally; it is used only if a game that
    // worker took has no record.
    std::vector<std::string> deaths(workers.size());
    for (std::size_t k = 0; k < workers.size(); ++k) {
        if (workers[k].pid <= 0) {
            deaths[k] = "the worker process could not be started";
            continue;
        }
        int status = 0;
        ::waitpid(workers[k].pid, &status, 0);
        if (WIFSIGNALED(status))
            deaths[k] = "the worker process died of signal " + std::to_string(WTERMSIG(status));
        else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            deaths[k] = "the worker process ended with status " + std::to_string(WEXITSTATUS(status));
        else
            deaths[k] = "the worker process ended without this game";
    }
    // Fills in the games without a record, so that the result has an entry for each game and the
    // bar reaches its end.
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (done[i]) continue;
        const int taker = board.taken_by(i);
        records[i] = failed_game(games[i], taker >= 0 ? deaths[static_cast<std::size_t>(taker)]
                                                      : "no worker was left to play this game");
        bar.update(++finished, escapes);
    }
    return records;
}

}  // namespace bot
