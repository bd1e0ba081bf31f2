#pragma once
// Never-failing streams: subjects, Empty, type erasure and RAII subscriptions.
#include "ombrix/streams/any_publisher.hpp"
#include "ombrix/streams/cancellable.hpp"
#include "ombrix/streams/delivery_scope.hpp"
#include "ombrix/streams/empty.hpp"
#include "ombrix/streams/passthrough_subject.hpp"
#include "ombrix/streams/publisher.hpp"
#include "ombrix/values/void.hpp"
