#pragma once
// The BER codec as a translator of the registry.

class IPmsTranslator;

// The descriptor of the library's own codec for SNMPv1 and SNMPv2c messages, named
// "TransStream"; a static object that lives as long as the process.
const IPmsTranslator* pmc_ber_translator();
