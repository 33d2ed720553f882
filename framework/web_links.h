// Checks of web addresses that come from outside (the server's links, the
// room block's notice address): which ones the client opens, and which ones
// get the platform's signature (the user's id and a signature from the
// lobby), which only the platform's own sites may see.
#pragma once
#include <string>
#include <vector>

class CGameApp;

// True for an http:// or https:// address with a host and no blanks or
// control characters.
bool IsOpenableWebLink(const std::string& url);

// The host of an http:// or https:// address, lower-case; empty otherwise.
std::string WebLinkHost(const std::string& url);

// True when the address's host is one of hosts or lies below one of them.
bool IsLinkOnHosts(const std::string& url, const std::vector<std::string>& hosts);

// The platform's own hosts: those of the room block's web and notice
// addresses and of the platform's web home (product ini "WEB" "Home").
std::vector<std::string> PlatformHosts(CGameApp& app);
