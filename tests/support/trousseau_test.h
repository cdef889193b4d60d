// A real Secret Service on this test process's private bus: gnome-keyring, with a login
// keyring unlocked from the start, its files in the test's data folder. And a service that
// takes the bus name but never answers.
#pragma once

#include <gio/gio.h>

#include <optional>
#include <string>

class Trousseau {
  public:
    // Started, and the bus name owned, before the constructor returns (pret() says so).
    Trousseau();
    ~Trousseau();
    bool pret() const { return pret_; }
    // The program's secret as another client of the service reads it; nullopt when none.
    std::optional<std::string> jeton() const;

  private:
    GSubprocess *daemon_ = nullptr;
    bool pret_ = false;
};

// Owns org.freedesktop.secrets and drops every call made to it.
class TrousseauMuet {
  public:
    TrousseauMuet();
    ~TrousseauMuet();
    bool pret() const { return connexion_ != nullptr; }

  private:
    GDBusConnection *connexion_ = nullptr;
};
