#pragma once
// Readers of the offer and payment-method answers: a page of offers, the answer
// to creating or changing an offer, and the payment-method rows. Each throws
// (json::TypeError, or ServerException for an answer that does not confirm the
// change); the repositories turn that into a failure.

#include <QDateTime>
#include <QList>
#include <optional>

#include "core/json/json_reader.h"
#include "features/p2p/domain/entities/p2p_offer_entity.h"

namespace qv::p2p {

// The answer's "data" array as sent (an empty array when absent).
Json offersDataOfAnswer(const Json& answer);
// Each object read as P2POfferModel and made an entity, in order.
QList<P2POfferEntity> offersOfList(const Json& list);
// "totalItems" (0), "currentPage" (1), "hasNextPage" (false) of the "pagination"
// object; "perPage", "totalPages" and "hasPreviousPage" are checked for their type.
P2PPagination offersPaginationOfAnswer(const Json& answer);

// True when the message confirms the change: its lower-cased text contains
// "success" but neither "unsuccess" nor "not success".
bool confirmsSuccess(const QString& message);
// The offer of a creation (or change) answer: its "offer" with JSON-text members
// decoded, or, when that is absent or does not read, a minimal offer carrying the
// answer offer's "id" and "userId" ("unknown" without them) dated `now`. An answer
// whose "message" does not confirm it throws ServerException
// "API did not confirm success: <message or null>".
P2POfferEntity offerOfChangeAnswer(const Json& answer, const QDateTime& now);
// A copy of `offer` whose configuration members sent as JSON text are decoded.
Json decodedOfferObject(Json offer);

// A server row of the payment-method list as the domain's record: type
// "payment_method", currency "multi", the row's details under "config".
P2PPaymentMethodEntity paymentMethodOfRow(const Json& row);
// All rows of a list, in order; the first that does not convert fails them all.
QList<P2PPaymentMethodEntity> paymentMethodsOfRows(const Json& rows);

}  // namespace qv::p2p
