/*
 * Gathers six test classes into one test program; a new class needs both its include and a place
 * in the list below.
 */
#include "core/errors/repo_call_test.h"
#include "core/network/api_client_test.h"
#include "core/network/plain_http_client_test.h"
#include "core/storage/encrypted_file_store_test.h"
#include "core/storage/json_entries_test.h"
#include "core/storage/preferences_store_test.h"
#include "support/test_support.h"

QV_TEST_MAIN_CORE(PreferencesStoreTest, EncryptedFileStoreTest, ApiClientTest, PlainHttpClientTest, JsonEntriesTest,
                  RepoCallTest)
