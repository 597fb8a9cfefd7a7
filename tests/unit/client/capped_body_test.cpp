#include "client/capped_body.h"

#include <gtest/gtest.h>

#include <string>

namespace ulvenark {
namespace {

TEST(CappedBody, ABodyOfADeclaredLengthGainsAShortMemberInPlace) {
  // The upload's answer gains the file's name: a long answer must not be
  // copied for it.
  const std::string answer = "{\"verdict\":\"" + std::string(100'000, 'x') + "\"}";
  CappedBody body;
  body.expect(answer.size());
  ASSERT_TRUE(body.append(answer.substr(0, 1000)));
  ASSERT_TRUE(body.append(answer.substr(1000)));
  EXPECT_TRUE(body.whole());
  const char* held = body.bytes().data();
  body.bytes().pop_back();
  body.bytes() += ",\"file\":\"" + std::string(255, 'n') + "\"}";
  EXPECT_EQ(body.bytes().data(), held);
}

}  // namespace
}  // namespace ulvenark
