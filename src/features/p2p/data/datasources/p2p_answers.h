#pragma once
// The shapes of the P2P answers: a list comes bare or under "data", anything else
// reads as an empty list; the other answers must be objects.

#include "core/json/json_reader.h"

namespace qv::p2p {

Json p2pListAnswer(const Json& body);
// Throws FormatException when the body is not an object.
Json p2pObjectAnswer(const Json& body);

}  // namespace qv::p2p
