// A winners database for a test, its rows stored as the draw program stores them.
#pragma once

#include <string>
#include <vector>

namespace test_support {

// Puts at `path` a blank winners database holding `winners`, each stored by the insert statement
// that the draw program's stop runs. Fails the test when a step does not work.
void MakeWinnersDatabase(const std::string& path, const std::vector<std::string>& winners = {});

}  // namespace test_support
