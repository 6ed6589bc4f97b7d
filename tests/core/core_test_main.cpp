/*
 * Gathers the core test classes into one program through a single macro list; a new class needs
 * its header here and its name in that list.
 */
#include "core/app_config_test.h"
#include "core/async/next_emission_test.h"
#include "core/clock_test.h"
#include "core/country_phone_test.h"
#include "core/display_text_test.h"
#include "core/errors_test.h"
#include "core/json_reader_test.h"
#include "core/state_holder_test.h"
#include "core/vector_state_test.h"
#include "support/test_support.h"

QV_TEST_MAIN_CORE(JsonReaderTest, ErrorsTest, AppConfigTest, ClockTest, StateHolderTest, CountryPhoneTest,
                  NextEmissionTest, DisplayTextTest, VectorStateTest)
