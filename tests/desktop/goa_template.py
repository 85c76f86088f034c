'''GNOME Online Accounts stand-in for the sharing desktop tests.

Serves org.gnome.OnlineAccounts on the session bus: an object manager at
/org/gnome/OnlineAccounts with one object per account under .../Accounts, each
with org.gnome.OnlineAccounts.Account (ProviderType, Identity, ...) and either
OAuth2Based (GetAccessToken answers the account's token) or PasswordBased.
Accounts are added with the mock interface's AddAccount.
'''

import dbus

from dbusmock import MOCK_IFACE, get_object

BUS_NAME = 'org.gnome.OnlineAccounts'
MAIN_OBJ = '/org/gnome/OnlineAccounts'
SYSTEM_BUS = False
IS_OBJECT_MANAGER = True

ACCOUNT_IFACE = 'org.gnome.OnlineAccounts.Account'
OAUTH2_IFACE = 'org.gnome.OnlineAccounts.OAuth2Based'
PASSWORD_IFACE = 'org.gnome.OnlineAccounts.PasswordBased'


def load(mock, parameters):
    del mock, parameters  # accounts come through AddAccount


@dbus.service.method(MOCK_IFACE, in_signature='sssss', out_signature='o')
def AddAccount(self, account_id, provider_type, identity, kind, secret):
    '''Adds an account; kind is "oauth2" (secret: its access token) or
    "password" (secret: its password). Returns the account's object path.'''
    path = MAIN_OBJ + '/Accounts/' + account_id
    self.AddObject(path, ACCOUNT_IFACE, {
        'Id': dbus.String(account_id),
        'ProviderType': dbus.String(provider_type),
        'ProviderName': dbus.String(provider_type.capitalize()),
        'Identity': dbus.String(identity),
        'PresentationIdentity': dbus.String(identity),
        'AttentionNeeded': dbus.Boolean(False),
    }, [])
    account = get_object(path)
    if kind == 'oauth2':
        account.AddProperties(OAUTH2_IFACE, dbus.Dictionary(
            {'ClientId': dbus.String('parlevo-test')}, signature='sv'))
        account.AddMethod(OAUTH2_IFACE, 'GetAccessToken', '', 'si',
                          'ret = (%r, 3600)' % str(secret))
    else:
        account.AddProperties(PASSWORD_IFACE, dbus.Dictionary(
            {'PresentationIdentity': dbus.String(identity)}, signature='sv'))
        account.AddMethod(PASSWORD_IFACE, 'GetPassword', 's', 's', 'ret = %r' % str(secret))
    self.object_manager_emit_added(path)
    return dbus.ObjectPath(path)
