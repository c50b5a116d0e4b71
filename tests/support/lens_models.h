// The lens models every test runs through: each row of the library's model
// list, by code and name, and one code that names no model. A row added to
// the library reaches the tests from here.
#pragma once

#include <array>
#include <cstddef>
#include <ostream>

#include "projection/lens_models.h"

namespace vantro::test {

struct LensModelCode {
    int code;
    const char *name;
};

inline std::ostream &operator<<(std::ostream &os, const LensModelCode &m) { return os << m.name << " (" << m.code << ")"; }

namespace detail {
template <class... Models>
constexpr std::array<LensModelCode, sizeof...(Models)> codes_of(projection::ModelList<Models...>)
{
    return {LensModelCode{Models::code, Models::name}...};
}
}  // namespace detail

inline constexpr auto listed_lens_models = detail::codes_of(projection::LensModels{});

// One past the largest listed code: no row names it, and it stays unnamed
// when a row is added.
inline constexpr int unlisted_lens_code = [] {
    int largest = listed_lens_models[0].code;
    for (const LensModelCode &m : listed_lens_models)
        largest = m.code > largest ? m.code : largest;
    return largest + 1;
}();

// The listed models, then the unlisted code.
inline constexpr auto lens_models = [] {
    std::array<LensModelCode, listed_lens_models.size() + 1> all{};
    for (std::size_t i = 0; i < listed_lens_models.size(); ++i)
        all[i] = listed_lens_models[i];
    all.back() = {unlisted_lens_code, "unlisted"};
    return all;
}();

}  // namespace vantro::test
