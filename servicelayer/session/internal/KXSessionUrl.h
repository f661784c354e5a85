#pragma once

// The rules a session URL must meet, in one place: the session applies them
// before it makes its HTTP client, and a redirect's failure text applies them
// before it advises a URL.

#include <string>

namespace hvx::internal {

// Why a session cannot work with the URL (UTF-8), in words a user can act
// on; empty when it can. Beyond what the URL splitter refuses, a session
// refuses any '@' after the authority's start (a user part as
// FindUrlUserPart finds one: an '@' of the path or query has a password's
// shape and is written %40) and a query or fragment: the session appends
// the endpoint paths ("/Browse.svc") to its URL, so they would land inside
// the query. For the same reason it refuses a URL whose path, as
// SessionClientUrl leaves it, ends with an endpoint path in any letter case
// (a pasted endpoint). Both refusals name the URL to use instead when one
// without the query or endpoint would do, and set `instead` (when not
// null) to it as it is, unquoted; otherwise `instead` is emptied. URLs are
// quoted as HideUrlQueryValues quotes them. The work is in proportion to
// the URL's length.
std::string SessionUrlRefusal(const std::string& url, std::string* instead = nullptr);

// The URL without its query and fragment and without an endpoint path it
// ends with, in any letter case (a pasted WSDL address ends with one). A
// path with nothing left keeps its '/'.
std::string SessionBaseUrl(const std::string& url);

// The URL the session makes its HTTP client from: the URL as given, without
// the last '/' of a path longer than "/". The session appends the endpoint
// paths to it, so "http://host/svc/" reaches "/svc/Browse.svc" as
// "http://host/svc" does, and the root "http://host/" reaches "/Browse.svc".
std::string SessionClientUrl(const std::string& url);

}  // namespace hvx::internal
