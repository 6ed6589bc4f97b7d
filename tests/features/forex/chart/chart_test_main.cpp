/*
 * Builds one test program from nine test classes for candle data, chart history and indicators, by
 * passing their names to a single main macro. A class joins this group only when its header is
 * included and its name is in the list.
 */
#include "features/forex/chart/candle_parser_test.h"
#include "features/forex/chart/candle_series_test.h"
#include "features/forex/chart/chart_geometry_test.h"
#include "features/forex/chart/chart_history_cache_test.h"
#include "features/forex/chart/chart_history_policy_test.h"
#include "features/forex/chart/chart_indicator_catalog_test.h"
#include "features/forex/chart/chart_indicator_records_test.h"
#include "features/forex/chart/indicator_edge_cases_test.h"
#include "features/forex/chart/indicator_engine_test.h"
#include "support/test_support.h"

QV_TEST_MAIN_CORE(ChartIndicatorRecordsTest, ChartHistoryPolicyTest, CandleParserTest, ChartGeometryTest,
                  ChartHistoryCacheTest, CandleSeriesTest, ChartIndicatorCatalogTest, IndicatorEngineTest,
                  IndicatorEdgeCasesTest)
