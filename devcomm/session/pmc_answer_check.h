#pragma once
// Whether a decoded answer answers the request it came for, by its objects.

class IPmsPdu;

// True when the bindings of `answer` are those `request` (of PDU type `type`) asked for: for a
// GET or a SET the same names in the same order and number; for a GETNEXT as many bindings
// (whether each names an object after the one asked is the walk's to judge, which reports a
// peer that does not move on); a GETBULK's answer and any other kind are not compared.
bool pmc_answer_names_match(int type, const IPmsPdu* request, const IPmsPdu* answer);
