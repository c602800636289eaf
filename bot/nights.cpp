#include "bot/nights.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <iostream>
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
        if (done < total_ && now - last_ < std::chrono::milliseconds(100)) return;
        last_ = now;
        constexpr int width = 40;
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

void worker(const std::vector<GameOptions>& games, std::size_t first, std::size_t step, int fd) {
    for (std::size_t i = first; i < games.size(); i += step) {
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
    if (jobs <= 0) jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    jobs = std::min<int>(jobs, static_cast<int>(std::max<std::size_t>(games.size(), 1)));

    if (jobs == 1) {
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
    std::cout.flush();
    std::cerr.flush();
    for (std::size_t k = 0; k < workers.size(); ++k) {
        int ends[2];
        if (::pipe(ends) != 0) break;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(ends[0]);
            for (std::size_t j = 0; j < k; ++j) ::close(workers[j].fd);
            worker(games, k, workers.size(), ends[1]);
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
            for (std::size_t eol; (eol = w.pending.find('\n')) != std::string::npos;) {
                const std::string line = w.pending.substr(0, eol);
                w.pending.erase(0, eol + 1);
                const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
                if (j.is_discarded() || !j.contains("index") || !j.contains("record")) continue;
                const std::size_t i = j["index"].get<std::size_t>();
                std::string error;
                if (i >= records.size() || done[i] || !from_json(j["record"], records[i], error)) continue;
                done[i] = true;
                escapes += records[i].escaped ? 1 : 0;
                bar.update(++finished, escapes);
            }
        }
    }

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
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (done[i]) continue;
        records[i] = {};
        records[i].seed = games[i].seed;
        records[i].difficulty = games[i].difficulty;
        records[i].error = deaths[i % workers.size()];
        bar.update(++finished, escapes);
    }
    return records;
}

}  // namespace bot
