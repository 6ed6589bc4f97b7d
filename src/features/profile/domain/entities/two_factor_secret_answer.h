#pragma once

#include "core/json/json_reader.h"

namespace qv {

// The answer to a two-factor secret request as sent; it carries "secret" and "qrCode".
// (Wrapped because an either-value of a bare JSON value cannot be awaited.)
struct TwoFactorSecretAnswer {
  Json data;
};

}  // namespace qv
