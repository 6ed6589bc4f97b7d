/*
 * Gathers the nine P2P test classes into one test program: the headers bring in the classes, and
 * the macro call takes the list of those to run.
 */
#include "features/p2p/p2p_data_test.h"
#include "features/p2p/p2p_market_test.h"
#include "features/p2p/p2p_matching_test.h"
#include "features/p2p/p2p_offer_list_test.h"
#include "features/p2p/p2p_offers_test.h"
#include "features/p2p/p2p_recommendations_test.h"
#include "features/p2p/p2p_records_test.h"
#include "features/p2p/p2p_trades_test.h"
#include "features/p2p/p2p_wizard_test.h"
#include "support/test_support.h"

QV_TEST_MAIN_CORE(P2PRecordsTest, P2PDataTest, P2PMarketTest, P2PRecommendationsTest, P2POffersTest, P2PWizardTest,
                  P2PTradesTest, P2PMatchingTest, P2POfferListTest)
