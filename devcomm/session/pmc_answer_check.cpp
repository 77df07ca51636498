/*
 * Checks the binding count first and then the names position by position, never looking at the
 * values.
 */
#include "devcomm/session/pmc_answer_check.h"

#include "devcomm/snmp/CPmsOidValue.h"
#include "devcomm/snmp/IPmsPdu.h"
#include "devcomm/snmp/IPmsVarBind.h"

bool pmc_answer_names_match(int type, const IPmsPdu* request, const IPmsPdu* answer)
{
    if (type != NPmsPduType::kGet && type != NPmsPduType::kSet && type != NPmsPduType::kGetNext) return true;
    const IPmsVarBindList* asked = request->get_varbind_list();
    const IPmsVarBindList* got = answer->get_varbind_list();
    const size_t count = asked ? asked->count() : 0;
    // A missing list counts as empty, so two missing lists match; equal counts also keep the loop
    // from indexing a null or shorter list.
    if ((got ? got->count() : 0) != count) return false;
    if (type == NPmsPduType::kGetNext) return true;
    for (size_t i = 0; i < count; ++i) {
        const IPmsOid* want = asked->at(i) ? asked->at(i)->get_oid() : nullptr;
        const IPmsOid* name = got->at(i) ? got->at(i)->get_oid() : nullptr;
        // A binding without a name fails the match, even when both sides lack it.
        if (!want || !name) return false;
        if (pms_compare_oid_numbers(name, want) != 0) return false;
    }
    return true;
}
