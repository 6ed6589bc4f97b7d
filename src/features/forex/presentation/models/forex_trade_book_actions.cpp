/*
 * Turns a position, or the list of live positions, into the finished texts, colours and groups
 * that the trade book's sheets and notices show. The functions keep no state and value nothing
 * themselves, so a profit is only as current as the position passed in.
 */
#include "features/forex/presentation/models/forex_trade_book_actions.h"

#include "features/forex/presentation/models/forex_modify_position_form.h"
#include "features/forex/presentation/utils/mt5_formatters.h"

namespace qv {

namespace {

constexpr quint32 kActionsProfitBlue = 0xFF1A73E8;
constexpr quint32 kActionsLossRed = 0xFFD93025;

QString bulkCloseLabel(const char* what, qsizetype count) {
  // The words fill %1 before the count fills %2, so they must hold no place marker of their own.
  return QStringLiteral("Close %1 Positions (%2)").arg(QLatin1String(what)).arg(count);
}

}  // namespace

ForexPositionActionsLook ForexPositionActionsLook::of(const ForexPosition& live, std::optional<int> digits) {
  // The modify sheet heads the same position with the same side and detail texts.
  const ForexModifyPositionForm form(live, digits);
  const double pnl = live.profit.value_or(0);
  // One test picks both the colour and the word of the close label, so the two cannot disagree.
  const bool up = pnl >= 0;
  ForexPositionActionsLook look;
  look.symbol = live.symbol;
  look.title = live.symbol + QStringLiteral(", ") + form.sideText();
  look.pnl = formatMt5Money(pnl);
  look.pnlColor = up ? kActionsProfitBlue : kActionsLossRed;
  look.detail = form.detailText();
  look.closeLabel =
      QStringLiteral("Close with ") + (up ? QStringLiteral("Profit") : QStringLiteral("Loss")) + u' ' + look.pnl;
  return look;
}

QList<ForexBulkCloseChoice> forexBulkCloseChoices(const QList<ForexPosition>& live) {
  QList<ForexPosition> profitable;
  QList<ForexPosition> losing;
  for (const ForexPosition& p : live) {
    const double pnl = p.profit.value_or(0);
    if (pnl > 0) profitable.append(p);
    if (pnl < 0) losing.append(p);
  }
  // Added even for an empty list, with a count of 0. Profits of 12, 0 and -3 give All (3),
  // Profitable (1) and Losing (1).
  QList<ForexBulkCloseChoice> choices{{ForexBulkCloseKind::all, bulkCloseLabel("All", live.size()), live}};
  if (!profitable.isEmpty()) {
    choices.append({ForexBulkCloseKind::profitable, bulkCloseLabel("Profitable", profitable.size()), profitable});
  }
  if (!losing.isEmpty()) {
    choices.append({ForexBulkCloseKind::losing, bulkCloseLabel("Losing", losing.size()), losing});
  }
  return choices;
}

QString forexClosedNotice(const ForexPosition& position) {
  return QStringLiteral("Closed ") + position.symbol + u' ' + position.side.toLower() + u' ' +
         formatMt5Lots(position.lots);
}

QString tradeBookCleanError(const QString& error) {
  // Later colons stay: "Rejected: code: 7" becomes "code: 7", and a text ending at its first colon
  // becomes empty.
  const qsizetype colon = error.indexOf(u':');
  return colon < 0 ? error : error.mid(colon + 1).trimmed();
}

}  // namespace qv
