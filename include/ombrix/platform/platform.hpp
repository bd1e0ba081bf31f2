#pragma once
// The notification centre and the defaults store: interfaces and implementations.
#include "ombrix/platform/notification.hpp"
#include "ombrix/platform/notification_center.hpp"
#include "ombrix/platform/notification_centering.hpp"
#include "ombrix/platform/notification_name.hpp"
#include "ombrix/platform/notification_object.hpp"
#include "ombrix/platform/object_identity.hpp"
#include "ombrix/platform/property_list_value.hpp"
#include "ombrix/platform/user_defaults.hpp"
#include "ombrix/platform/user_defaults_error.hpp"
#include "ombrix/platform/user_defaults_protocol.hpp"
