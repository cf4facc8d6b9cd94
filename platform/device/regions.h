// Region data the platform's locale library would give: English names of the
// ISO 3166 regions, the list of specific cultures ("de-AT") in culture order,
// and how a region's cultures order a written date.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "platform/core/local_time.h"

namespace engine {

// "AT" → "Austria" (any letter case); empty for an empty or unknown code.
std::string_view RegionEnglishName(std::string_view code);
// Every specific culture name, each once, in the platform's culture order.
std::span<const std::string_view> SpecificCultureNames();
// The region part of a culture name ("AT" of "de-AT"); empty without one.
std::string_view CultureRegion(std::string_view culture);
// The order of a year-last date in the general form of the region's cultures;
// no region is the invariant culture (month first).
DateOrder RegionDateOrder(std::string_view region);

// The region table in code order, for checks over all of it.
size_t RegionCount();
std::string_view RegionCodeAt(size_t index);

}  // namespace engine
