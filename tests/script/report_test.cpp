// The JSON form of a finding's strings: valid JSON whatever bytes a host file name holds.
#include "script/report.h"

#include <gtest/gtest.h>

#include <string>

namespace tessaly::script {
namespace {

struct JsonCase {
  const char* name;
  std::string in, out;
};

class JsonStringTest : public ::testing::TestWithParam<JsonCase> {};

TEST_P(JsonStringTest, IsValidJson) {
  EXPECT_EQ(JsonString(GetParam().in), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(
    Strings, JsonStringTest,
    ::testing::Values(JsonCase{"Plain", "SHOW1.SPT", "\"SHOW1.SPT\""},
                      JsonCase{"QuoteAndBackslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
                      JsonCase{"ControlCharacters", std::string("a\tb\x7f", 4),
                               "\"a\\u0009b\\u007f\""},
                      JsonCase{"Utf8KeptAsItIs", "sh\xc3\xa9w \xe2\x82\xac \xf0\x9f\x8e\xac",
                               "\"sh\xc3\xa9w \xe2\x82\xac \xf0\x9f\x8e\xac\""},
                      JsonCase{"Latin1ByteReplaced", "sh\xe9w.spt", "\"sh\\ufffdw.spt\""},
                      JsonCase{"SequenceCutShort", "a\xe2\x82", "\"a\\ufffd\\ufffd\""},
                      JsonCase{"OverlongReplaced", "\xc0\xaf", "\"\\ufffd\\ufffd\""},
                      JsonCase{"SurrogateReplaced", "\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\""}),
    [](const ::testing::TestParamInfo<JsonCase>& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace tessaly::script
