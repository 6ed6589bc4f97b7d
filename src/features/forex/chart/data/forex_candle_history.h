#pragma once

#include <memory>

namespace qv {

class CandleSeries;
class ForexService;

// Feeds a series' history from the forex REST client. The symbol is read from the
// series at each request, so a symbol switch needs no new binding.
void bindForexCandleHistory(CandleSeries& series, std::shared_ptr<ForexService> service);

}  // namespace qv
