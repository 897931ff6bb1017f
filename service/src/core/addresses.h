#pragma once
// The addresses the service answers.
#include <string_view>

namespace dorvanik {

inline constexpr std::string_view search_path = "/dorvanik/searchDesktop.php";
inline constexpr std::string_view suggest_path = "/dorvanik/suggest.php";
inline constexpr std::string_view languages_path = "/dorvanik/getLanguages.php";
inline constexpr std::string_view notices_path = "/alerts/index.php";
inline constexpr std::string_view help_path = "/j/help.php";

} // namespace dorvanik
