#pragma once
// A support repository on the loopback backend of a BackendFixture, as the pages
// of the support desk get it: its own REST client and ticket socket.

#include "features/auth/backend_fixture.h"
#include "features/support/data/datasources/support_remote_data_source.h"
#include "features/support/data/datasources/support_websocket_data_source_impl.h"
#include "features/support/data/repositories/support_repository_impl.h"

namespace qv::test {

inline std::shared_ptr<SupportRepositoryImpl> loopbackSupportRepository(BackendFixture& backend) {
  return std::make_shared<SupportRepositoryImpl>(std::make_shared<SupportRemoteDataSourceImpl>(backend.api),
                                                 std::make_shared<SupportWebSocketDataSourceImpl>(backend.secure));
}

}  // namespace qv::test
