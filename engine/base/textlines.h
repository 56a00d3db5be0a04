#pragma once
// Splitting a text file's content into lines as a text editor shows them.
#include <string>
#include <string_view>
#include <vector>

// "\n" or "\r\n" ends a line; a final line without a line break counts, a final line
// break adds no empty line.
std::vector<std::string> IESplitLines(std::string_view text);
