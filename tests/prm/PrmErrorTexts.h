// Every error a parameter file can make the reader raise, as patterns: a
// malformed file must end in one of them, never in anything else. Shared by
// the robustness tests and the fuzz target.
#ifndef QB_TESTS_PRM_PRMERRORTEXTS_H
#define QB_TESTS_PRM_PRMERRORTEXTS_H

#include <regex>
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

// %s and %q stand for any text (a position text, a name, a word of any
// bytes), %d for a decimal or "?", %f for a real, %c for one character.
inline std::regex pattern_of(const std::string& format)
{
    std::string pattern;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == '%' && i + 1 < format.size()) {
            const char directive = format[++i];
            if (directive == 'd')
                pattern += "(-?[0-9]+|\\?)";
            else if (directive == 'f')
                pattern += "[-+.0-9a-z]+";
            else if (directive == 'c')
                pattern += "[\\s\\S]";
            else if (directive == 'q')
                pattern += "\"[\\s\\S]*\"";
            else
                pattern += "[\\s\\S]*";
        } else if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) {
            pattern += '\\';
            pattern += c;
        } else {
            pattern += c;
        }
    }
    return std::regex(pattern);
}

inline bool is_reader_error(const std::string& message)
{
    static const std::vector<std::regex> patterns = [] {
        std::vector<std::regex> made;
        for (const std::string& format : formats())
            made.push_back(pattern_of(format));
        return made;
    }();
    for (const std::regex& pattern : patterns) {
        if (std::regex_match(message, pattern))
            return true;
    }
    return false;
}

}  // namespace prm_error_texts

#endif
