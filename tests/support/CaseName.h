// Names parameterised cases after their table row, so that a failure reads
// "Directives/FormatMessage.Produces/width_pads_after", and prints a row as
// that name ("# GetParam() = width_pads_after" in the list of tests) instead
// of its bytes.
#ifndef QB_TESTS_CASENAME_H
#define QB_TESTS_CASENAME_H

#include <gtest/gtest.h>

#include <ostream>
#include <string>

struct CaseName {
    template <typename Case>
    std::string operator()(const testing::TestParamInfo<Case>& row) const
    {
        return row.param.name;
    }
};

namespace case_rows {

// Any row with a streamable `name`. A test pulls it into the namespace of its
// rows with `using case_rows::operator<<;`, where gtest's printer finds it by
// argument-dependent lookup.
template <typename Row>
auto operator<<(std::ostream& out, const Row& row) -> decltype(out << row.name)
{
    return out << row.name;
}

}  // namespace case_rows

#endif
