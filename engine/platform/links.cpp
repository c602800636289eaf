#include "engine/platform/links.h"

#include "engine/core/trace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace engine {

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (lower(text[i]) != prefix[i]) return false;
    return true;
}

// The unreserved and reserved characters of a URL, and '%' for its escapes. This leaves out
// spaces and control characters, and also the quotes, backslash, backtick and the like that a
// URL never holds unescaped, which the opener (itself a shell script) need never see. The
// single quote and the semicolon are left out too: legal in a URL, they end a quoted word and
// a command in a shell, and a link the game opens can write them as %27 and %3B.
bool is_url_char(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("-._~:/?#[]@!$&()*+,=%").find(c) != std::string_view::npos;
}

// One line for the log whatever the link holds: control characters are written as \xNN.
std::string printable(std::string_view text) {
    std::string out;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

LinkOpener::LinkOpener(bool headless, Trace* trace, std::function<void(std::string_view)> log)
    : headless_(headless), trace_(trace), log_(std::move(log)) {}

LinkOpener::~LinkOpener() { reap(); }

bool LinkOpener::is_allowed(std::string_view url) {
    for (char c : url)
        if (!is_url_char(c)) return false;
    std::string_view rest;
    if (starts_with_nocase(url, "https://"))
        rest = url.substr(8);
    else if (starts_with_nocase(url, "http://"))
        rest = url.substr(7);
    else
        return false;
    // The host: the authority up to the path, query or fragment, less any user and port.
    std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
    if (std::size_t at = host.rfind('@'); at != std::string_view::npos) host.remove_prefix(at + 1);
    if (!host.starts_with('[')) host = host.substr(0, host.find(':'));
    return host.find_first_not_of("[]:") != std::string_view::npos;
}

bool LinkOpener::open(const std::string& url) {
    reap();
    if (!is_allowed(url)) {
        if (log_) log_("links: refusing \"" + printable(url) + "\"; only http and https links are opened");
        return false;
    }
    ++opened_;
    last_ = url;
    if (trace_ && trace_->is_open()) trace_->emit("url", {{"url", url}});
    if (headless_) return true;

    // The opener starts with every signal at its default and none blocked, whatever the game
    // has set up for itself.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::string program = opener;
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, program.c_str(), nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    if (error != 0) {
        if (log_) log_("links: could not start \"" + opener + "\" (" + std::strerror(error) + ")");
        return false;
    }
    children_.push_back(pid);
    return true;
}

void LinkOpener::reap() {
    std::erase_if(children_, [](pid_t pid) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        return r == pid || (r < 0 && errno == ECHILD);
    });
}

}  // namespace engine
