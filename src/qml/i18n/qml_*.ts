<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="*">
<context>
    <name>AddScriptPanel</name>
    <message>
        <source>Script from Maya</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Description</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Language</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The script&apos;s code</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Web page (optional)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Video link (optional)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Public: other players may run it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add to library</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AvatarEditor</name>
    <message>
        <source>Body</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ears</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hair</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Beard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Eyebrows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Eyes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mouth</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Helmet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Glasses</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mask</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Armour</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cape</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Weapon</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Second weapon</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shield</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bow</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Crossbow</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AvatarEditorScreen</name>
    <message>
        <source>Default</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Angry</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dead</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Happy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>One-handed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Two-handed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bow</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Crossbow</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>‹  Back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your avatar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Random</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Expression</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Weapon</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hide ears</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Crop hair</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>None</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AvatarTurntable</name>
    <message>
        <source>Turn left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Turn right</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ChangePasswordPanel</name>
    <message>
        <source>Change password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Current password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Repeat the new password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ConnectPanel</name>
    <message>
        <source>Connect to Maya</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start the Quorin command server in Maya and enter the address and port of that computer.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Address, e.g. 192.168.1.20 or maya-pc.local</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connecting…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connect</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ConnectTutorialPanel</name>
    <message>
        <source>Connect to Maya</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start the Quorin command server in Maya, then enter the IP address and port it shows.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DuelPanel</name>
    <message>
        <source>Exp</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scripts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Likes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Followers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Attack</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rage</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Leave the duel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Getting the duel ready…</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>InboxTab</name>
    <message>
        <source>Your inbox is empty. News from the Quorin team and new tools for your library will arrive here.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>JobPanel</name>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Apply</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>JobsTab</name>
    <message>
        <source>Post a job</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Post</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No job has been posted yet. Have work for a Maya artist? Post the first one.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Job title</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Company</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Location (optional)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rate, e.g. 400 a day (optional)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Web address to apply at</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Description (optional)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>JobsTutorialPanel</name>
    <message>
        <source>Jobs board</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Job offers for Maya artists. Tap one to read more, or post an offer of your own.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LeaderboardRow</name>
    <message>
        <source>You</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>score</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>likes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>scripts</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LibraryPanels</name>
    <message>
        <source>Import a script</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Maya scripts (*.py *.mel)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Drop a .py or .mel file to add it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Library menu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New script</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import file…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New category</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete a category</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore default scripts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Category name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no category to delete.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Details</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit code</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move to…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move to category</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Description</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Documentation link</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Demo video link</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Public: listed on your profile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Documentation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Watch demo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LoadingCover</name>
    <message>
        <source>Loading…</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LogPanel</name>
    <message>
        <source>App log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Main</name>
    <message>
        <source>Quorin</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loading your library…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Creating your account…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loading the player…</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MainScreen</name>
    <message>
        <source>Quorin</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Script library</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Categories</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Columns</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search scripts (Ctrl+F)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Primeset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Maya windows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Library</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Voice</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Maya</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Top 50</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Jobs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Social</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MayaStatusBar</name>
    <message>
        <source>Change</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connect</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MessagePanel</name>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MessagesTutorialPanel</name>
    <message>
        <source>Your inbox</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>News from the Quorin team and messages about tools arrive here. Unread messages show a badge on the envelope.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NewScriptTemplate</name>
    <message>
        <source>Options of </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PlayerProfilePanel</name>
    <message>
        <source>‹  Back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Turn left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Turn right</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Likes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>id</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Follow</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unfollow</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Like</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Duel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>score</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>followers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>scripts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>wins</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>losses</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Demo reel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Public scripts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This player shares no public script yet.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Facebook</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Twitter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>LinkedIn</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>YouTube</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vimeo</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PopupPanel</name>
    <message>
        <source>Show log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ProfileDeleteAccount</name>
    <message>
        <source>Delete my account</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Deleting your account removes your profile, your scripts, your avatar and your inbox for good, and takes you off the leaderboard. Type your password to confirm.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ProfileTutorialPanel</name>
    <message>
        <source>Player profiles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>See a player&apos;s counters and public scripts; follow, like or challenge them to a duel.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>That reset link has expired. Ask for a new one.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>That verification link has expired. Send a new one.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>That is not the link of a reset mail, or it was used already.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>That is not the link of a verification mail, or it was used already.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The new password is too short: use at least 6 characters.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The new password is too long: use at most 4,096 bytes.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Too many attempts from this device. Wait a few minutes and try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server cannot be reached. Check your connection and try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It did not work (%1).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>That e-mail address already has an account. Sign in with it, or sign up with another address.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The password is too short: use at least 6 characters.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The password is too long: use at most 4,096 bytes.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>That is not an e-mail address. Check it and try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server is too busy to create your account right now. Try again in a moment.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server cannot be reached, so no account was created. Check your connection and try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your account could not be created (%1). Please check the log for more detail.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The change was cancelled; the password is unchanged.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The current password is not right.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your session has ended. Sign in again, then change your password.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server cannot be reached, so the password was not changed. Check your connection and try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The password could not be changed (%1).</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ReplacePanel</name>
    <message>
        <source>Replace the script?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This category already has a script of this name. Its text and details are replaced; its run counts stay.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ResetPasswordPanel</name>
    <message>
        <source>Reset your password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>We will e-mail you a link to choose a new password.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>E-mail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send link</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Already have the mail? Paste its link or code here and choose a new password.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On this computer the mails are saved as files in %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Link or code from the mail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set the new password</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ScriptPublicDescriptionPanel</name>
    <message>
        <source>Runs:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ScriptPublicOptionsPanel</name>
    <message>
        <source>Documentation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Video</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Description</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SettingsScreen</name>
    <message>
        <source>‹  Back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Profile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Inbox</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Top</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Jobs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Social</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your profile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your avatar, name and links appear to other players on your profile.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scripts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Likes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Followers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Score</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User id</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy user id</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Public profile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Title (for example Rigging TD)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Company</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About you</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Demo reel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A YouTube or Vimeo address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No video site</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Watch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Links</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Facebook address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>LinkedIn address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>YouTube address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vimeo address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Twitter address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Colour theme</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Orange</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Red</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pink</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Purple</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Blue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Green</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gray</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Account</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send verification e-mail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Link or code from the verification mail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Verify</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On this computer the mails are saved as files in %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show app log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sign out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Top players</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Jobs board</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Players you follow</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About Quorin</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quorin keeps your Maya scripts in one library and runs them in Maya with a tap or a spoken phrase. Share your public scripts, follow other artists and climb the leaderboard.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sounds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Desktop notifications of new messages</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Language</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>As the system</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Terms and conditions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit avatar</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SignInPanel</name>
    <message>
        <source>Quorin</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your Maya scripts, one tap away</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>E-mail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remember me</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Forgot password?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New to Quorin?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create an account</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SignUpPanel</name>
    <message>
        <source>Create your account</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep your library in sync everywhere</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>E-mail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password (at least 6 characters)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>I accept the</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>terms and conditions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create account</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Already have an account?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SocialTab</name>
    <message>
        <source>You don&apos;t follow anyone yet. Open a player from the leaderboard (the Top tab), or type a player&apos;s id below, and tap Follow on their profile.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find a player</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Player id, as their profile shows it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open profile</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SocialTutorialPanel</name>
    <message>
        <source>Following</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The players you follow. Tap one to open their profile and public scripts.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TrophiesTab</name>
    <message>
        <source>Nobody is on the leaderboard yet. Running scripts, saving them and sharing public scripts earn points.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Only one player is on the leaderboard so far. When other artists run, save and share scripts, they appear here too.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TrophiesTutorialPanel</name>
    <message>
        <source>Leaderboard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The top players by score. Running scripts, likes and duels raise your score.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TutorialOverlay</name>
    <message>
        <source>Got it</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TutorialPanel</name>
    <message>
        <source>&lt;b&gt;Welcome to Quorin!&lt;/b&gt;&lt;br&gt;Your library of Maya scripts lives here. Here is a short tour.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;b&gt;Categories&lt;/b&gt;&lt;br&gt;The column on the left holds your script categories. Tap one to list its scripts.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;b&gt;Scripts&lt;/b&gt;&lt;br&gt;Tap a script&apos;s name or icon to run it in Maya. The ⋯ button opens its menu.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;b&gt;Columns&lt;/b&gt;&lt;br&gt;The slider above the scripts sets how many columns the list uses.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;b&gt;Quick buttons&lt;/b&gt;&lt;br&gt;The row at the bottom opens Maya&apos;s editors, like the Outliner or the Script Editor, in one tap.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;b&gt;Connect to Maya&lt;/b&gt;&lt;br&gt;Use the connect button and enter the address and port of the command server running in Maya.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;b&gt;You&apos;re all set&lt;/b&gt;&lt;br&gt;Run scripts by voice, meet other artists and pick your colour theme in the settings.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Let&apos;s go</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skip the tour</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TutorialSettingsPanel</name>
    <message>
        <source>Your profile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fill in your profile so other artists can find you, and pick a colour theme.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>VictoryPanel</name>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>VideoPlayerTemplate</name>
    <message>
        <source>Demo reel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Watch in the browser</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>VoiceScreen</name>
    <message>
        <source>Voice commands</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Or type a script name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Run</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>quorin::Accounts</name>
    <message>
        <source>Paste the whole link from the reset mail, or its code.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Type the new password.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your password was changed. Sign in with the new one.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paste the whole link from the verification mail, or its code.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your e-mail address is verified.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error Message</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Email or Password is null</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SigninAsync was canceled.
 Please check log for more detail.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SigninAsync encountered an error.
 Please check log for more detail.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Email or Pwd or Username is null</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server cannot be reached, so no account was created. Check your connection and start the app again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CreateUserAsync was canceled.
 Please check log for more detail.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Email can&apos;t be empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password reset email sent successfully.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Passwords do not match</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Type your current password.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sign in first, then change your password.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password updated successfully.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>quorin::DesktopNotifier</name>
    <message>
        <source>New message</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A new message is in your Quorin inbox.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>quorin::DuelArena</name>
    <message>
        <source>Sign in to duel.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You two have had all the duels that count today. Try again tomorrow.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This player is no longer here.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A counter of one of you is not a whole number, so no duel can start.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The duel could not start: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This duel was not counted: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>quorin::ProfileEditor</name>
    <message>
        <source>The demo reel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The Facebook link</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The LinkedIn link</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The YouTube link</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The Vimeo link</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The Twitter link</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;youtube&quot; or &quot;vimeo&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not saved: it must contain %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Profile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your profile could not be saved: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copied</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
