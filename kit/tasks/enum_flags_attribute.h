// EnumFlagsAttribute: marks an enumeration whose values are bit flags, which is
// where the scene editor would offer a multi-select. C++ has no field attributes,
// so the mark goes on the enumeration type:
//
//   enum class ChaseAxis { None = 0, X = 1, Y = 2, Z = 4 };
//   template <> struct EnumFlagsAttribute<ChaseAxis> : std::true_type {};
//
// It changes nothing at run time; a marked enumeration merely gets the bitwise
// operators and HasFlag, and content gives such a field as its combined number.
#pragma once

#include <type_traits>

namespace kit {

template <class E>
struct EnumFlagsAttribute : std::false_type {};

template <class E>
concept EnumFlags = std::is_enum_v<E> && EnumFlagsAttribute<E>::value;

template <EnumFlags E>
constexpr E operator|(E a, E b) {
  using U = std::underlying_type_t<E>;
  return static_cast<E>(static_cast<U>(a) | static_cast<U>(b));
}
template <EnumFlags E>
constexpr E operator&(E a, E b) {
  using U = std::underlying_type_t<E>;
  return static_cast<E>(static_cast<U>(a) & static_cast<U>(b));
}
template <EnumFlags E>
constexpr E operator^(E a, E b) {
  using U = std::underlying_type_t<E>;
  return static_cast<E>(static_cast<U>(a) ^ static_cast<U>(b));
}
template <EnumFlags E>
constexpr E operator~(E a) {
  using U = std::underlying_type_t<E>;
  return static_cast<E>(~static_cast<U>(a));
}
template <EnumFlags E>
constexpr E& operator|=(E& a, E b) {
  return a = a | b;
}
template <EnumFlags E>
constexpr E& operator&=(E& a, E b) {
  return a = a & b;
}
// True when every bit of `flag` is set in `value` (an empty flag always is).
template <EnumFlags E>
constexpr bool HasFlag(E value, E flag) {
  return (value & flag) == flag;
}

}  // namespace kit
