#pragma once
// The HTTP part of the kit: the client on libcurl, its errors, URLs, cancel tokens and the
// exchanges it logs.
#include "ombrix/hostkit/http/cancel_token.hpp"
#include "ombrix/hostkit/http/http_client.hpp"
#include "ombrix/hostkit/http/http_error.hpp"
#include "ombrix/hostkit/http/http_url.hpp"
#include "ombrix/hostkit/http_exchange.hpp"
