// Program texts for tests, written as readable UTF-8 in the test's source.
#pragma once

#include <string>
#include <string_view>

namespace test_support {

// The GBK bytes of a UTF-8 text.
std::string Gbk(std::string_view utf8);

}  // namespace test_support
