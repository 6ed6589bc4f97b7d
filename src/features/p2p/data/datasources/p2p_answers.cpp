/*
 * Narrows a decoded P2P answer to the shape its reader needs: lists fall back to empty, objects
 * throw.
 */
#include "features/p2p/data/datasources/p2p_answers.h"

#include "core/errors/exceptions.h"

namespace qv::p2p {

Json p2pListAnswer(const Json& body) {
  return json::arrayBodyOrEmpty(body, {"data"});
}

Json p2pObjectAnswer(const Json& body) {
  if (!body.is_object()) throw FormatException(QStringLiteral("The answer is not a JSON object"));
  return body;
}

}  // namespace qv::p2p
