#pragma once

namespace qv {

class ServiceRegistry;

// The KYC data source, repository, use cases and the dashboard's KycBloc, each
// built anew at every lookup (a level form or dashboard works on its own objects). Needs ApiClient registered.
void registerKyc(ServiceRegistry& registry);

}  // namespace qv
