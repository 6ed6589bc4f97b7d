/*
 * Builds one test program from the six classes that test chart painting, gestures and other
 * on-screen parts, using the terminal variant of the main macro.
 */
#include "features/forex/chart/chart_gestures_test.h"
#include "features/forex/chart/chart_indicator_picker_test.h"
#include "features/forex/chart/chart_interaction_test.h"
#include "features/forex/chart/chart_painter_test.h"
#include "features/forex/chart/native_candlestick_chart_test.h"
#include "features/forex/chart/radial_wheel_test.h"
#include "support/test_support.h"

QV_TEST_MAIN_TERMINAL(ChartPainterTest, NativeCandlestickChartTest, ChartGesturesTest, RadialWheelTest,
                      ChartIndicatorPickerTest, ChartInteractionTest)
