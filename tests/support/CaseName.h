// Names parameterised cases after their table row, so that a failure reads
// "Directives/FormatMessage.Produces/width_pads_after".
#ifndef QB_TESTS_CASENAME_H
#define QB_TESTS_CASENAME_H

#include <gtest/gtest.h>

#include <string>

struct CaseName {
    template <typename Case>
    std::string operator()(const testing::TestParamInfo<Case>& row) const
    {
        return row.param.name;
    }
};

#endif
