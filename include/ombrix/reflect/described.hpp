#pragma once
// A record described once by its host with BOOST_DESCRIBE_STRUCT or BOOST_DESCRIBE_CLASS.
#include <boost/describe/class.hpp>
#include <boost/describe/members.hpp>
#include <boost/describe/modifiers.hpp>

namespace ombrix {

template <class T>
concept DescribedRecord = boost::describe::has_describe_members<T>::value;

// The data members a record declares itself and describes, whatever their access (members of
// base classes are not listed), in declaration order, as a Boost.Mp11 list of descriptors.
// A descriptor's member pointer reaches a protected or private member from anywhere.
template <DescribedRecord T>
using OwnMembers = boost::describe::describe_members<T, boost::describe::mod_any_access>;

// The data members a record's encoded form holds: every member it describes, whatever its
// access, those of its described bases first (a derived record's value includes them, and so
// do its coding keys and table columns).
template <DescribedRecord T>
using CodedMembers = boost::describe::describe_members<T, boost::describe::mod_any_access |
                                                              boost::describe::mod_inherited>;

}  // namespace ombrix
