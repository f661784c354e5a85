// Integer codes of the verbs, which only the Windows build exports.

#include <gtest/gtest.h>

#include "hvxHttpEnums.h"

namespace {

TEST(VerbCodes, FromIntValue)
{
    const struct {
        int code;
        eHttpVerb verb;
    } cases[] = {
        {0, eHttpVerb_Unparsed}, {1, eHttpVerb_Unknown}, {2, eHttpVerb_Invalid},  {3, eHttpVerb_OPTIONS},
        {6, eHttpVerb_POST},     {19, eHttpVerb_SEARCH}, {20, eHttpVerb_Unknown}, {22, eHttpVerb_Unknown},
        {23, eHttpVerb_Unknown}, {-1, eHttpVerb_Unknown}, {1 << 30, eHttpVerb_Unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(eHttpVerb_FromIntValue(c.code), c.verb) << c.code;
}

TEST(VerbCodes, ToValue)
{
    const struct {
        int verb;
        int code;
    } cases[] = {
        {eHttpVerb_Unparsed, 0}, {eHttpVerb_Invalid, 2},   {eHttpVerb_POST, 6},
        {eHttpVerb_SEARCH, 19},  {eHttpVerb_HVXPARAMS, 1}, {eHttpVerb_HVXMAP, 1},
        {eHttpVerb_HVXREVERT, 1}, {eHttpVerb_Count, 0},     {-5, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(eHttpVerb_ToValue(static_cast<eHttpVerb>(c.verb)), c.code) << c.verb;

    // Every plain code comes back through both conversions.
    for (int code = 0; code <= 19; ++code)
        EXPECT_EQ(eHttpVerb_ToValue(eHttpVerb_FromIntValue(code)), code);
}

}  // namespace
