#pragma once
// Opens an outbound link in the system's browser or store. Only http and https links are
// opened; anything else is refused with a log line. The desktop opener (xdg-open) is started as
// a separate process with an argument vector and no shell, so the link's text cannot become a
// command. Headless, links are traced and counted but not opened.
//
// The opener is not waited for: it usually hands the link to a running browser and exits at
// once, but it may also stay as long as the browser does. Exited openers are reaped without
// blocking at the next open() and when the LinkOpener goes; one still running then is left to
// the system, which reaps it once the game has exited.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace engine {

class Trace;

class LinkOpener {
public:
    // `trace` may be null; `log` receives the refusal and failure lines.
    LinkOpener(bool headless, Trace* trace, std::function<void(std::string_view)> log);
    LinkOpener(const LinkOpener&) = delete;
    LinkOpener& operator=(const LinkOpener&) = delete;
    ~LinkOpener();

    bool open(const std::string& url);                // false when refused or not started
    // http:// or https:// (the scheme in any case) with a host, written only in the characters
    // a URL may hold, less the single quote and the semicolon: no spaces, quotes or control
    // characters; anything else is percent-encoded.
    static bool is_allowed(std::string_view url);

    int opened() const { return opened_; }            // allowed links, headless or not
    const std::string& last() const { return last_; }

    std::string opener = "xdg-open";                  // program looked up on PATH

private:
    void reap();

    bool headless_;
    Trace* trace_;
    std::function<void(std::string_view)> log_;
    int opened_ = 0;
    std::string last_;
    std::vector<pid_t> children_;                     // started openers not yet reaped
};

}  // namespace engine
