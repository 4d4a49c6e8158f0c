#include "flash/ServiceRules.h"

#include "flash/FlashChannel.h"

namespace tarvik {

BiosCallBlock ServiceRequest(uint32_t eax, uint32_t ebx) {
    BiosCallBlock request;
    request.setReg(Reg::Eax, eax);
    request.setReg(Reg::Ebx, ebx);
    request.set8(bios_call::kByte40, 0);
    request.set8(bios_call::kByte41, 0);
    return request;
}

bool CallCarriedOut(const char* name, const BiosCallBlock& request, BiosCallBlock& reply) {
    return CallBios(request, reply, name) && !reply.refused();
}

bool CallWithStatusFirst(const char* name, const BiosCallBlock& request, BiosCallBlock& reply,
                         uint8_t& first) {
    if (!CallBios(request, reply, name)) return false;
    first = Ah(reply);
    return !reply.refused();
}

bool CallWithStatus(const char* name, const BiosCallBlock& request, uint8_t& status) {
    BiosCallBlock reply;
    if (!CallBios(request, reply, name)) return false;
    status = Ah(reply);
    return status == 0;
}

bool CallCarriedOutWithStatus(const char* name, const BiosCallBlock& request, uint8_t& status) {
    BiosCallBlock reply;
    if (!CallCarriedOut(name, request, reply)) return false;
    status = Ah(reply);
    return status == 0;
}

bool CallReachedBios(const char* name, const BiosCallBlock& request) {
    BiosCallBlock reply;
    return CallBios(request, reply, name);
}

}  // namespace tarvik
