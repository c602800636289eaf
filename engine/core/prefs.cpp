/*
 * Reads and writes a typed key-value store kept as JSON. Text enters through read_values, which
 * both open_file and parse use, and leaves through serialize, whose result flush hands to
 * write_atomically. In between, the values live in a sorted map, and one dirty flag, raised by
 * write and clear and lowered by a successful flush, decides whether the disk is touched. Failures
 * travel as an optional reason string, where no value means success.
 */
#include "engine/core/prefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/core/check.h"

namespace engine {

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Quotes and escapes a key or path for the file and for messages. With the replace handler, bytes
// that are not valid UTF-8 become U+FFFD; the default handler would throw.
std::string json_quoted(std::string_view text) {
    return json(std::string(text)).dump(-1, ' ', false, json::error_handler_t::replace);
}

// nlohmann's messages start with "[json.exception.parse_error.101] parse error at ".
std::string parse_reason(const json::exception& e) {
    std::string_view what = e.what();
    if (auto pos = what.find("] "); pos != std::string_view::npos) what.remove_prefix(pos + 2);
    constexpr std::string_view lead = "parse error ";
    if (what.substr(0, lead.size()) == lead) what.remove_prefix(lead.size());
    return (what.substr(0, 3) == "at " ? "not valid JSON " : "not valid JSON: ") + std::string(what);
}

// Fills `values` from the file format or returns why the text is damaged.
std::optional<std::string> read_values(std::string_view text,
                                       std::map<std::string, Prefs::Value, std::less<>>& values) {
    json root;
    try {
        root = json::parse(text.begin(), text.end());
    } catch (const json::exception& e) {  // parse_error, or out_of_range for 1e400
        return parse_reason(e);
    }
    if (!root.is_object()) return std::string("the top level is ") + root.type_name() + ", not an object";
    // A bad entry returns at once and leaves the entries before it in `values`, so both callers
    // clear the map when a reason comes back.
    for (const auto& [key, entry] : root.items()) {
        const std::string shape = json_quoted(key) + R"( is not {"int":N} or {"float":X})";
        if (!entry.is_object() || entry.size() != 1) return shape;
        const std::string& kind = entry.begin().key();
        const json& number = entry.begin().value();
        if (kind == "int") {
            if (!number.is_number_integer()) return shape;
            constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
            constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
            // The parser holds non-negative integers as unsigned, so each form is compared in its
            // own type. Read as int64, 18446744073709551615 would turn into -1 and pass.
            const bool in_range = number.is_number_unsigned()
                                      ? number.get<std::uint64_t>() <= std::uint64_t{hi}
                                      : number.get<std::int64_t>() >= lo && number.get<std::int64_t>() <= hi;
            if (!in_range) return json_quoted(key) + " is out of range for an int (" + number.dump() + ")";
            values.insert_or_assign(key, static_cast<std::int32_t>(number.get<std::int64_t>()));
        } else if (kind == "float") {
            if (!number.is_number()) return shape;
            // Texts up to the point where rounding to float would give infinity are the
            // largest float (the shortest text of FLT_MAX, 3.4028235e+38, is just above it).
            constexpr double overflow = 0x1p128 - 0x1p103;
            const double d = number.get<double>();
            if (!(std::fabs(d) < overflow))
                return json_quoted(key) + " is out of range for a float (" + number.dump() + ")";
            // 3.4028235e+38 passes the test above yet is larger than FLT_MAX as a double, so it is
            // clamped before the cast.
            const double max = std::numeric_limits<float>::max();
            values.insert_or_assign(key, static_cast<float>(std::clamp(d, -max, max)));
        } else {
            return shape;
        }
    }
    return std::nullopt;
}

// Shortest text that reads back as the same float; "1.0" rather than "1", so the file shows
// the type.
std::string float_text(float v) {
    // `v` must be finite: "inf" holds neither character searched for below and would become
    // "inf.0". 0.8f gives "0.8", 2.0f gives "2" and then "2.0", and 1e+20 keeps its exponent form.
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    std::string out(buf, end);
    if (out.find_first_of(".e") == std::string::npos) out += ".0";
    return out;
}

std::optional<std::string> read_file(const std::string& path, std::string& text, bool& missing) {
    missing = false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        // No file, or a path component that is not a folder, counts as an empty store rather than
        // as damage; other errors are reported.
        if (errno == ENOENT || errno == ENOTDIR) {
            missing = true;
            return std::nullopt;
        }
        return std::string("cannot be read: ") + std::strerror(errno);
    }
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    // The error state is taken before fclose, which ends the stream and may change errno.
    const int err = std::ferror(f) ? errno : 0;
    std::fclose(f);
    if (err) return std::string("cannot be read: ") + std::strerror(err);
    return std::nullopt;
}

// Writes `text` to path.tmp, syncs it and renames it over `path`, so that `path` holds either
// the old or the new store whenever the program stops. A path.tmp left by a program stopped
// in the middle of a write is never the store (only the rename makes it one), so it is
// replaced: removed first, so that the new one is a fresh file of our own.
std::optional<std::string> write_atomically(const std::string& path, const std::string& text) {
    const fs::path target(path);
    std::error_code ec;
    if (target.has_parent_path()) {
        fs::create_directories(target.parent_path(), ec);
        if (ec) return "cannot create the folder: " + ec.message();
    }
    const std::string tmp = path + ".tmp";
    ::unlink(tmp.c_str());
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    std::FILE* f = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!f) {
        const int err = errno;
        if (fd >= 0) ::close(fd);
        return std::string("cannot create ") + json_quoted(tmp) + ": " + std::strerror(err);
    }
    int err = 0;
    // Each step pushes the data one layer further: stdio buffer, kernel, disk. fsync has to
    // succeed before the rename, or a power cut could leave the real name on a file whose contents
    // never arrived.
    if (std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fflush(f) != 0 || ::fsync(::fileno(f)) != 0)
        err = errno ? errno : EIO;
    if (std::fclose(f) != 0 && !err) err = errno ? errno : EIO;
    if (err) {
        fs::remove(tmp, ec);
        return std::string("cannot write ") + json_quoted(tmp) + ": " + std::strerror(err);
    }
    // The temporary file sits beside the target, so the rename stays within one folder and
    // replaces the old file in one step.
    fs::rename(tmp, target, ec);
    if (ec) {
        // A separate code, so that the clean-up cannot overwrite the reason in `ec`.
        std::error_code ignored;
        fs::remove(tmp, ignored);
        return "cannot replace it: " + ec.message();
    }
    // Make the rename itself durable; a failure here still leaves a whole file behind.
    const std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
    if (int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return std::nullopt;
}

}  // namespace

Prefs Prefs::open_file(const std::string& path, const std::function<void(std::string_view)>& log) {
    Prefs store;
    // What a write stopped half-way left behind (see write_atomically).
    ::unlink((path + ".tmp").c_str());
    std::string text;
    bool missing = false;
    std::optional<std::string> reason = read_file(path, text, missing);
    // A missing file skips the parse and sets no reason, which gives an empty store without a log
    // line.
    if (!reason && !missing) reason = read_values(text, store.values_);
    if (reason) {
        store.values_.clear();
        const std::string aside = path + ".damaged";
        std::error_code ec;
        // When this succeeds, a later flush creates a fresh file and the damaged text stays
        // available beside it.
        fs::rename(path, aside, ec);
        std::string line = "settings: " + json_quoted(path) + " is damaged (" + *reason + ")";
        line += ec ? " and could not be set aside (" + ec.message() + "); using the defaults"
                   : "; set aside as " + json_quoted(aside) + ", using the defaults";
        if (log) log(line);
    }
    store.path_ = path;
    store.log = log;
    return store;
}

// The result has no path, so flush on it returns true without writing.
Prefs Prefs::parse(std::string_view text, std::string* error) {
    Prefs store;
    std::optional<std::string> reason = read_values(text, store.values_);
    if (reason) store.values_.clear();
    if (error) *error = reason ? "settings: " + *reason : std::string();
    return store;
}

std::string Prefs::serialize() const {
    if (values_.empty()) return "{}\n";
    std::string out = "{\n";
    bool first = true;
    for (const auto& [key, value] : values_) {
        if (!first) out += ",\n";
        first = false;
        out += "  " + json_quoted(key) + ": ";
        if (const auto* i = std::get_if<std::int32_t>(&value)) {
            out += "{\"int\": " + std::to_string(*i) + "}";
        } else {
            out += "{\"float\": " + float_text(std::get<float>(value)) + "}";
        }
    }
    out += "\n}\n";
    return out;
}

std::int32_t Prefs::get_int(std::string_view key, std::int32_t fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    const auto* v = std::get_if<std::int32_t>(&it->second);
    return v ? *v : fallback;
}

float Prefs::get_float(std::string_view key, float fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    const auto* v = std::get_if<float>(&it->second);
    return v ? *v : fallback;
}

void Prefs::set_int(std::string_view key, std::int32_t value) { write(key, value); }

// NaN or infinity would come out of serialize as text the parser rejects, and the next open_file
// would then set the whole file aside.
void Prefs::set_float(std::string_view key, float value) {
    // The file format has no text for NaN or infinity.
    ENGINE_CHECK(std::isfinite(value), "settings: " + json_quoted(key) + " written with a number that is not finite");
    write(key, value);
}

bool Prefs::has(std::string_view key) const { return values_.find(key) != values_.end(); }

std::optional<Prefs::Value> Prefs::find(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void Prefs::clear() {
    // Clearing an empty store leaves nothing to save. on_write is not called for the removed keys.
    if (!values_.empty()) dirty_ = true;
    values_.clear();
}

bool Prefs::flush() {
    if (path_.empty() || !dirty_) return true;
    if (std::optional<std::string> reason = write_atomically(path_, serialize())) {
        if (log)
            log("settings: could not write " + json_quoted(path_) + " (" + *reason +
                "); keeping the changes in memory");
        return false;
    }
    // Lowered before on_flush, so that a value changed from inside the callback marks the store
    // dirty again and reaches the next flush.
    dirty_ = false;
    if (on_flush) on_flush();
    return true;
}

void Prefs::write(std::string_view key, Value value) {
    // Variants compare by type first, so going from int 1 to float 1.0 counts as a change, while
    // an equal value leaves the flag alone. on_write runs in both cases and sees the stored value.
    auto it = values_.find(key);
    if (it == values_.end()) {
        it = values_.emplace(std::string(key), value).first;
        dirty_ = true;
    } else if (it->second != value) {
        it->second = value;
        dirty_ = true;
    }
    if (on_write) on_write(key, it->second);
}

}  // namespace engine
