// The Secret Service (libsecret) as the app's credential store.
#include "src/core/secretservicecredentialstore.h"

#include <libsecret/secret.h>
#include <sodium.h>

#include <cstring>

namespace quorin {

namespace {

// The two attributes identify an item, and the entry with a null name ends the list. Changing the
// schema name or an attribute name would make the items already stored impossible to find.
const SecretSchema* schema() {
    static const SecretSchema s = {"app.quorin.Credential",
                                   SECRET_SCHEMA_NONE,
                                   {{"store", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                    {"key", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                    {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                   0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &s;
}

// Takes a GError's message and frees it.
std::string taken(GError* error) {
    // The message is copied before the error is freed; a null error gives "unknown error", so
    // callers need not test for it.
    std::string m = error && error->message ? error->message : "unknown error";
    if (error) g_error_free(error);
    return m;
}

// The keychain stores texts: a secret is kept as its Base64 form, so any bytes survive.
std::string base64(const std::string& bytes) {
    // The computed length includes the terminating NUL. For the two bytes "ok" it is 5, and the
    // result after the resize below is the 4 characters "b2s=".
    std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                      bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1);  // the terminating NUL
    return out;
}

std::optional<std::string> unbase64(const char* text) {
    const std::size_t len = std::strlen(text);
    // Decoded bytes are fewer than their Base64 characters, so a buffer of the text's length is
    // enough: "b2s=" reserves 4 and is cut to 2. Text that is not valid Base64 answers nothing.
    std::string out(len, '\0');
    std::size_t outLen = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text, len,
                          nullptr, &outLen, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
        return std::nullopt;
    out.resize(outLen);
    return out;
}

}  // namespace

std::unique_ptr<SecretServiceCredentialStore> SecretServiceCredentialStore::open(
    const std::string& scope, std::string* why) {
    // sodium_init() answers 1 when the library was already initialised, so only a negative value
    // is a failure.
    if (sodium_init() < 0) std::abort();  // libsodium cannot run without a random source
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    if (!service) {
        if (why) *why = "no Secret Service: " + taken(error);
        return nullptr;
    }
    // The service was fetched only to learn whether one runs; the password calls below are not
    // handed it.
    g_object_unref(service);
    std::unique_ptr<SecretServiceCredentialStore> store(new SecretServiceCredentialStore(scope));
    const std::string probe = "probe";
    // A running service may still have no usable default collection, which only a real round trip
    // shows. Each step runs only if the one before it worked, and the first failure becomes the
    // reason in `why`.
    Status s = store->write(probe, "ok");
    if (s.ok() && store->read(probe) != "ok") s = Status::Unavailable("a written secret did not read back");
    if (s.ok()) s = store->erase(probe);
    if (!s.ok()) {
        if (why) *why = s.message();
        return nullptr;
    }
    return store;
}

std::optional<std::string> SecretServiceCredentialStore::read(const std::string& key) {
    GError* error = nullptr;
    gchar* text = secret_password_lookup_sync(schema(), nullptr, &error, "store", m_scope.c_str(),
                                              "key", key.c_str(), nullptr);
    // A failed lookup, a missing item and a text that does not decode all answer nothing; the
    // caller cannot tell them apart.
    if (error) g_error_free(error);
    if (!text) return std::nullopt;
    std::optional<std::string> secret = unbase64(text);
    secret_password_free(text);
    return secret;
}

Status SecretServiceCredentialStore::write(const std::string& key, const std::string& secret) {
    GError* error = nullptr;
    const std::string label = "Quorin: " + key;
    std::string text = base64(secret);
    // Storing under a "store" and "key" pair that already exists replaces that item, so a key
    // holds one secret at a time. The closing nullptr ends the attribute list.
    const gboolean ok = secret_password_store_sync(
        schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), text.c_str(), nullptr, &error, "store",
        m_scope.c_str(), "key", key.c_str(), nullptr);
    // The Base64 copy is as readable as the secret, so it is wiped before either return.
    sodium_memzero(text.data(), text.size());
    if (!ok) return Status::Unavailable("the keychain did not keep " + key + ": " + taken(error));
    return Status::Ok();
}

Status SecretServiceCredentialStore::erase(const std::string& key) {
    GError* error = nullptr;
    // The call's own result is also false when no item matched, so only `error` tells a failure
    // from nothing to erase.
    secret_password_clear_sync(schema(), nullptr, &error, "store", m_scope.c_str(), "key",
                               key.c_str(), nullptr);
    if (error) return Status::Unavailable("the keychain did not erase " + key + ": " + taken(error));
    return Status::Ok();  // none to erase is fine
}

}  // namespace quorin
