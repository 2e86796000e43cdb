#pragma once
// The element names that the community finds: its settings tabs, panels and row templates.
// The players' names and the messages' names each have a block of their own.
//
// The names are a contract with the layout: tests and tools find elements by them too.

#include <QString>

namespace quorin::community_elements {

// Leaderboards, profiles, following and likes.
// The trophies tab: the leaderboard's view and its two row templates (an avatar row for the
// first ten, a numbered row after them), each row with the four texts below.
inline const QString top10PlayerScrollView = QStringLiteral("top10PlayerScrollView");
inline const QString NewTopPlayerTemplate = QStringLiteral("NewTopPlayerTemplate");
inline const QString NewTop100PlayerTemplate = QStringLiteral("NewTop100PlayerTemplate");
inline const QString ArtistNameText = QStringLiteral("ArtistNameText");
inline const QString ClicksText = QStringLiteral("ClicksText");
inline const QString ScoreText = QStringLiteral("ScoreText");
inline const QString ScriptsText = QStringLiteral("ScriptsText");
// A row's avatar root "Image"/"Dummy10" with its four views, and the numbered row's rank.
inline const QString AvatarImage = QStringLiteral("Image");
inline const QString Dummy10 = QStringLiteral("Dummy10");
inline const QString Front = QStringLiteral("Front");
inline const QString Left = QStringLiteral("Left");
inline const QString Back = QStringLiteral("Back");
inline const QString Right = QStringLiteral("Right");
inline const QString Number = QStringLiteral("Number");
// The social tab: the followed players' view, its rows and the search box.
inline const QString WarriorScrollView = QStringLiteral("WarriorScrollView");
inline const QString WarriorTemplate = QStringLiteral("WarriorTemplate");
inline const QString PlayerProfileSearchText = QStringLiteral("PlayerProfileSearchText");
// The loading cover of the main window.
inline const QString LoadingPanel = QStringLiteral("LoadingPanel");
// A player's profile (a template) and its parts.
inline const QString PlayerProfilePanel = QStringLiteral("PlayerProfilePanel");
inline const QString PlayerProfileUsernameText = QStringLiteral("PlayerProfileUsernameText");
inline const QString PlayerProfileCloseButton = QStringLiteral("PlayerProfileCloseButton");
inline const QString PlayerProfileContent = QStringLiteral("PlayerProfileContent");
inline const QString PlayerProfileTitleText = QStringLiteral("PlayerProfileTitleText");
inline const QString PlayerProfileFollowersText = QStringLiteral("PlayerProfileFollowersText");
inline const QString PlayerProfileScriptsText = QStringLiteral("PlayerProfileScriptsText");
inline const QString PlayerProfileScoreText = QStringLiteral("PlayerProfileScoreText");
inline const QString PlayerProfileCompanyText = QStringLiteral("PlayerProfileCompanyText");
inline const QString PlayerProfileDescriptionText =
    QStringLiteral("PlayerProfileDescriptionText");
inline const QString PlayerLikesText = QStringLiteral("PlayerLikesText");
inline const QString PlayerProfileIDLabel = QStringLiteral("PlayerProfileIDLabel");
inline const QString PlayerProfileWinsValue = QStringLiteral("PlayerProfileWinsValue");
inline const QString PlayerProfileLossesValue = QStringLiteral("PlayerProfileLossesValue");
inline const QString PlayerProfileFacebookButton = QStringLiteral("PlayerProfileFacebookButton");
inline const QString PlayerProfileTwitterButton = QStringLiteral("PlayerProfileTwitterButton");
inline const QString PlayerProfileLinkedinButton = QStringLiteral("PlayerProfileLinkedinButton");
inline const QString PlayerProfileYoutubeButton = QStringLiteral("PlayerProfileYoutubeButton");
inline const QString PlayerProfileVimeoButton = QStringLiteral("PlayerProfileVimeoButton");
inline const QString PlayerProfileDemoReelButton = QStringLiteral("PlayerProfileDemoReelButton");
inline const QString HeartButton = QStringLiteral("HeartButton");
inline const QString DuelButton = QStringLiteral("DuelButton");
inline const QString LeftButton = QStringLiteral("LeftButton");
inline const QString RightButton = QStringLiteral("RightButton");
inline const QString FollowButton = QStringLiteral("FollowButton");
inline const QString UnfollowButton = QStringLiteral("UnfollowButton");
inline const QString PlayerProfileScriptContent = QStringLiteral("PlayerProfileScriptContent");
inline const QString ProfileTutorialPanel = QStringLiteral("ProfileTutorialPanel");
// The profile tab's confirmation that deletes one's own account, with its password field.
inline const QString ProfileDeleteAccountPanel = QStringLiteral("ProfileDeleteAccountPanel");
inline const QString ProfileDeletePassword = QStringLiteral("ProfileDeletePassword");

// The inbox, announcements and the jobs board.
// The two notification badges (each with a child "Text") and the inbox.
inline const QString Notification = QStringLiteral("Notification");
inline const QString InnerNotification = QStringLiteral("InnerNotification");
// A badge's and the featured button's label: their child "Text".
inline const QString LabelText = QStringLiteral("Text");
inline const QString MessagesScrollView = QStringLiteral("MessagesScrollView");
inline const QString MessageTemplate = QStringLiteral("MessageTemplate");
inline const QString SubjectText = QStringLiteral("SubjectText");
inline const QString SenderText = QStringLiteral("SenderText");
inline const QString MessageDateText = QStringLiteral("MessageDateText");
inline const QString Image = QStringLiteral("Image");
// The open-message panel (a template made on first use).
inline const QString MessagePanel = QStringLiteral("MessagePanel");
inline const QString MessageSubject = QStringLiteral("MessageSubject");
inline const QString MessageContent = QStringLiteral("MessageContent");
inline const QString MessageSender = QStringLiteral("MessageSender");
inline const QString MessageDate = QStringLiteral("MessageDate");
inline const QString MessageFeaturedText = QStringLiteral("MessageFeaturedText");
inline const QString MessageFeaturedButton = QStringLiteral("MessageFeaturedButton");
inline const QString MessageDeleteButton = QStringLiteral("MessageDeleteButton");
inline const QString MessageCloseButton = QStringLiteral("MessageCloseButton");
// The jobs board, its rows (SubjectText as in the inbox) and the posting form.
inline const QString JobsScrollView = QStringLiteral("JobsScrollView");
inline const QString JobTemplate = QStringLiteral("JobTemplate");
inline const QString CompanyText = QStringLiteral("CompanyText");
inline const QString LocationText = QStringLiteral("LocationText");
inline const QString RateText = QStringLiteral("RateText");
inline const QString jobTitle = QStringLiteral("jobTitle");
inline const QString jobCompany = QStringLiteral("jobCompany");
inline const QString jobRate = QStringLiteral("jobRate");
inline const QString jobLocation = QStringLiteral("jobLocation");
inline const QString jobContent = QStringLiteral("jobContent");
inline const QString jobWebsite = QStringLiteral("jobWebsite");
inline const QString JobForm = QStringLiteral("JobForm");
inline const QString JobFormErrorText = QStringLiteral("JobFormErrorText");
// The job detail panel, made on first use from the template JobPanel.
inline const QString JobPanel = QStringLiteral("JobPanel");
inline const QString NewJobPanel = QStringLiteral("NewJobPanel");
inline const QString NewJobTitle = QStringLiteral("NewJobTitle");
inline const QString NewJobCompany = QStringLiteral("NewJobCompany");
inline const QString NewJobLocation = QStringLiteral("NewJobLocation");
inline const QString NewJobContent = QStringLiteral("NewJobContent");
inline const QString NewJobRate = QStringLiteral("NewJobRate");
inline const QString NewJobApplyButton = QStringLiteral("NewJobApplyButton");
inline const QString NewJobCloseButton = QStringLiteral("NewJobCloseButton");

} // namespace quorin::community_elements
