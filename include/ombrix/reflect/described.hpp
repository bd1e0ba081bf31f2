#pragma once
// A record described once by its host with BOOST_DESCRIBE_STRUCT or BOOST_DESCRIBE_CLASS.
#include <boost/describe/class.hpp>
#include <boost/describe/members.hpp>
#include <boost/describe/modifiers.hpp>

namespace ombrix {

template <class T>
concept DescribedRecord = boost::describe::has_describe_members<T>::value;

// The public data members a record declares itself (members of base classes are not listed),
// in declaration order, as a Boost.Mp11 list of descriptors.
template <DescribedRecord T>
using OwnMembers = boost::describe::describe_members<T, boost::describe::mod_public>;

}  // namespace ombrix
