#pragma once
// Descriptions, type names, coding keys (hand-written or from the description), named cases and
// the reflection view.
#include "ombrix/reflect/coding_keys.hpp"
#include "ombrix/reflect/described.hpp"
#include "ombrix/reflect/described_keys.hpp"
#include "ombrix/reflect/named_cases.hpp"
#include "ombrix/reflect/reflection_view.hpp"
#include "ombrix/reflect/scalar.hpp"
#include "ombrix/reflect/type_name.hpp"
