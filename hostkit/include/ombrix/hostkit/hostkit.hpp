#pragma once
// Everything of the host kit.
#include "ombrix/hostkit/version.hpp"
