// Every error a parameter file can make the reader raise, as patterns: a
// malformed file must end in one of them, never in anything else. Shared by
// the robustness tests and the fuzz target.
#ifndef QB_TESTS_PRM_PRMERRORTEXTS_H
#define QB_TESTS_PRM_PRMERRORTEXTS_H

#include <string>
#include <vector>

namespace prm_error_texts {

// The formats as the reader raises them, with the position text and the
// lists that are put in as arguments.
inline const std::vector<std::string>& formats()
{
    static const std::vector<std::string> all = {
        "syntax error, end of file %q encountered",
        "blank found while reading %s,%s",
        "two block delimiters in a row while reading %s,%s",
        "%s block delimiter found while reading%s %q,%s",
        "word too long%s, while reading %s, read %q",
        "initial block delimiter error %s",
        "initial block delimiter error%s",
        "block name read %q doesn't match one of the %d following: %s%s",
        "initial block delimiter error for %q%s",
        "read %q instead of %q%s",
        "missing ')' or newline%s",
        "syntax error in file %q",
        "initial block delimiter error%s (while reading scalar %q)",
        "%q read instead of %q%s",
        "end block delimiter error%s",
        "undefined code read for scalar %q%s",
        "unvalid undefined code %s read%s",
        "Value %q for scalar %q%s is not a possible value\nAllowed values are: %s",
        "boolean value must be yes/nowhen reading %q,%s (read %s)",
        "incorrect float value found when reading %q%s",
        "value of %q must be > 0, found %f,%s",
        "value of %q cannot be < 0, found %f,%s",
        "Unexpected data type when reading %q%s",
        "Value must be >= 0 (found %d) when reading %q%s",
        "Value must be > 0 (found %d) when reading %q%s",
        "undefined code not valid for vector %q%s",
        "undefined code not valid%s",
        "initial block delimiter error%s (while reading list %q)",
        "Item #%d should not be undefined%s",
        "found %d items in list %q, %d items expected%s",
        "cannot go back to pos %d in file %q",
    };
    return all;
}

// Whether the message is the format with some text in place of each
// directive (%s, %d, %f or %c; %q: a text in double quotes): the classic
// wildcard match, where a wildcard that failed takes one more character and
// the match goes on.
inline bool matches_format(const std::string& message, const std::string& quoting_format)
{
    std::string format;
    for (std::size_t i = 0; i < quoting_format.size(); ++i) {
        if (quoting_format.compare(i, 2, "%q") == 0) {
            format += "\"%s\"";
            ++i;
        } else {
            format += quoting_format[i];
        }
    }
    std::size_t m = 0;
    std::size_t f = 0;
    std::size_t star_f = std::string::npos;
    std::size_t star_m = 0;
    while (m < message.size()) {
        if (f + 1 < format.size() && format[f] == '%') {
            star_f = f += 2;
            star_m = m;
        } else if (f < format.size() && format[f] == message[m]) {
            ++f;
            ++m;
        } else if (star_f != std::string::npos) {
            f = star_f;
            m = ++star_m;
        } else {
            return false;
        }
    }
    while (f + 1 < format.size() && format[f] == '%')
        f += 2;
    return f == format.size();
}

inline bool is_reader_error(const std::string& message)
{
    for (const std::string& format : formats()) {
        if (matches_format(message, format))
            return true;
    }
    return false;
}

}  // namespace prm_error_texts

#endif
