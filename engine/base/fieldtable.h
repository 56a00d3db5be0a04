#pragma once
// Helpers for the tables that declare a record's fields once (the effect record, the
// parameter record): an identity for each member, a count of an aggregate's members
// so that a table can prove it binds every one, and the report of a table's check.
#include <cstddef>
#include <string_view>
#include <utility>

namespace iefieldtable {

// One distinct name per member pointer (the compiler's spelling of this function,
// which names the member): lets a constant expression tell whether two entries bind
// the same member, whatever its type. A name rather than an address: builds with the
// undefined-behaviour sanitizer do not fold address comparisons in constant
// expressions.
template <auto M>
constexpr std::string_view MemberId() {
    return __PRETTY_FUNCTION__;
}

// The class and the type of a member pointer.
template <auto M>
struct MemberOf;
template <typename C, typename T, T C::*M>
struct MemberOf<M> {
    using Class = C;
    using Type = T;
};

namespace detail {
// Converts to anything, so that T{AnyMember{}, ...} compiles for as many members as
// the aggregate T has, and no more.
struct AnyMember {
    template <typename T>
    operator T() const;
};
template <typename T, size_t... I>
constexpr bool HoldsMembers(std::index_sequence<I...>) {
    return requires { T{(void(I), AnyMember{})...}; };
}
}  // namespace detail

// How many members the aggregate T has.
template <typename T, size_t N = 0>
constexpr size_t MemberCount() {
    if constexpr (detail::HoldsMembers<T>(std::make_index_sequence<N + 1>()))
        return MemberCount<T, N + 1>();
    else
        return N;
}

// The first wrong entry a table check found.
struct FieldProblem {
    int row = -1;  // the entry at fault; -1 when none or the table as a whole
    const char* what = nullptr;
    constexpr bool ok() const { return what == nullptr; }
};

// Fails to compile, naming the row ("with int Row = ..."), unless Row is -1.
template <int Row>
constexpr bool NoWrongRow() {
    static_assert(Row == -1, "the field table has a wrong entry at Row");
    return true;
}

}  // namespace iefieldtable
