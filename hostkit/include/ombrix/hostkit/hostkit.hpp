#pragma once
// Everything of the host kit, part by part.
#include "ombrix/hostkit/version.hpp"

#include "ombrix/hostkit/log/log.hpp"

#include "ombrix/hostkit/store/store.hpp"

#include "ombrix/hostkit/http/http.hpp"
