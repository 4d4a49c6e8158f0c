/*
 * Builds BIOS service requests and runs them through CallBios under several rules. The rules
 * differ in whether a refused reply fails the call and whether the AH status must be zero.
 * CallMember builds a request from a ServiceMember description, places its input value, picks the
 * rule from member.rule and writes the result byte into out. Every rule returns false when the
 * request cannot be delivered.
 */
#include "flash/ServiceRules.h"

#include "flash/FlashChannel.h"

namespace tarvik {

BiosCallBlock ServiceRequest(uint32_t eax, uint32_t ebx) {
    BiosCallBlock request;
    request.setReg(Reg::Eax, eax);
    request.setReg(Reg::Ebx, ebx);
    // Bytes 40 and 41 are cleared because the 9x route rejects any request in which either is
    // nonzero.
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
    // AH is stored even when the reply is refused; only the refusal decides the result.
    first = Ah(reply);
    return !reply.refused();
}

bool CallWithStatus(const char* name, const BiosCallBlock& request, uint8_t& status) {
    BiosCallBlock reply;
    if (!CallBios(request, reply, name)) return false;
    status = Ah(reply);
    // Success needs AH 0; the refused flag is not examined.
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

namespace {

BiosCallBlock MemberRequest(const ServiceMember& member, int value) {
    const uint32_t v = static_cast<uint32_t>(value);
    // For ValueInBh the value is combined with member.ebx through HighLow before the request is
    // built.
    if (member.input == MemberInput::ValueInBh) {
        return ServiceRequest(member.eax, HighLow(v, member.ebx));
    }
    BiosCallBlock request = ServiceRequest(member.eax, member.ebx);
    // Only the low byte of the value goes into ECX; for example, 0x1234 sends 0x34.
    if (member.input == MemberInput::ValueInEcx) request.setReg(Reg::Ecx, v & 0xFF);
    return request;
}

// With MemberOutput::None the caller's byte is returned unchanged.
uint8_t OutputByte(MemberOutput output, const BiosCallBlock& reply, uint8_t unchanged) {
    switch (output) {
        case MemberOutput::Al:
            return Al(reply);
        case MemberOutput::Bh:
            return Bh(reply);
        case MemberOutput::Cl:
            return Cl(reply);
        case MemberOutput::None:
            break;
    }
    return unchanged;
}

}  // namespace

bool CallMember(const ServiceMember& member, int value, uint8_t& out) {
    const BiosCallBlock request = MemberRequest(member, value);
    BiosCallBlock reply;
    switch (member.rule) {
        case MemberRule::CarriedOut:
            if (!CallCarriedOut(member.name, request, reply)) return false;
            // out is written only after a carried-out call, so on failure it keeps its old value.
            out = OutputByte(member.output, reply, out);
            return true;
        case MemberRule::StatusFirst:
            return CallWithStatusFirst(member.name, request, reply, out);
        case MemberRule::Status:
            return CallWithStatus(member.name, request, out);
        case MemberRule::CarriedOutWithStatus:
            return CallCarriedOutWithStatus(member.name, request, out);
    }
    // Reached only for a rule value outside the four listed, which fails without a call.
    return false;
}

}  // namespace tarvik
