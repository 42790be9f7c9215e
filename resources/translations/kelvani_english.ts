<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>AvatarChoice</name>
    <message>
        <source>Open Image</source>
        <translation>Open Image</translation>
    </message>
    <message>
        <source>Image Files (*.png *.jpg *.bmp)</source>
        <translation>Image Files (*.png *.jpg *.bmp)</translation>
    </message>
</context>
<context>
    <name>DateConverter</name>
    <message>
        <source>_Farvardin</source>
        <translation>Farvardin</translation>
    </message>
    <message>
        <source>_Ordibehesht</source>
        <translation>Ordibehesht</translation>
    </message>
    <message>
        <source>_Khordad</source>
        <translation>Khordad</translation>
    </message>
    <message>
        <source>_Tir</source>
        <translation>Tir</translation>
    </message>
    <message>
        <source>_Mordad</source>
        <translation>Mordad</translation>
    </message>
    <message>
        <source>_Shahrivar</source>
        <translation>Shahrivar</translation>
    </message>
    <message>
        <source>_Mehr</source>
        <translation>Mehr</translation>
    </message>
    <message>
        <source>_Aban</source>
        <translation>Aban</translation>
    </message>
    <message>
        <source>_Azar</source>
        <translation>Azar</translation>
    </message>
    <message>
        <source>_Day</source>
        <translation>Dey</translation>
    </message>
    <message>
        <source>_Bahman</source>
        <translation>Bahman</translation>
    </message>
    <message>
        <source>_Esfand</source>
        <translation>Esfand</translation>
    </message>
    <message>
        <source>_January</source>
        <translation>January</translation>
    </message>
    <message>
        <source>_February</source>
        <translation>February</translation>
    </message>
    <message>
        <source>_March</source>
        <translation>March</translation>
    </message>
    <message>
        <source>_April</source>
        <translation>April</translation>
    </message>
    <message>
        <source>_May</source>
        <translation>May</translation>
    </message>
    <message>
        <source>_June</source>
        <translation>June</translation>
    </message>
    <message>
        <source>_July</source>
        <translation>July</translation>
    </message>
    <message>
        <source>_August</source>
        <translation>August</translation>
    </message>
    <message>
        <source>_September</source>
        <translation>September</translation>
    </message>
    <message>
        <source>_October</source>
        <translation>October</translation>
    </message>
    <message>
        <source>_November</source>
        <translation>November</translation>
    </message>
    <message>
        <source>_December</source>
        <translation>December</translation>
    </message>
    <message>
        <source>_Monday</source>
        <translation>Monday</translation>
    </message>
    <message>
        <source>_Tuesday</source>
        <translation>Tuesday</translation>
    </message>
    <message>
        <source>_Wednesday</source>
        <translation>Wednesday</translation>
    </message>
    <message>
        <source>_Thursday</source>
        <translation>Thursday</translation>
    </message>
    <message>
        <source>_Friday</source>
        <translation>Friday</translation>
    </message>
    <message>
        <source>_Saturday</source>
        <translation>Saturday</translation>
    </message>
    <message>
        <source>_Sunday</source>
        <translation>Sunday</translation>
    </message>
    <message>
        <source>_Yesterday</source>
        <translation>Yesterday</translation>
    </message>
    <message>
        <source>_LastObservation</source>
        <translation>Last seen</translation>
    </message>
    <message>
        <source>_Minute</source>
        <translation>minutes</translation>
    </message>
    <message>
        <source>_Hour</source>
        <translation>hours</translation>
    </message>
    <message>
        <source>_Ago</source>
        <translation>ago</translation>
    </message>
    <message>
        <source>_OnLine</source>
        <translation>Online</translation>
    </message>
    <message>
        <source>_JustNow</source>
        <translation>just now</translation>
    </message>
</context>
<context>
    <name>CustomTextEdit</name>
    <message>
        <source>_undoAction</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>_redoAction</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>_cutAction</source>
        <translation>Cut</translation>
    </message>
    <message>
        <source>_copyAction</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>_pasteAction</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>_deleteAction</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>_selectAllAction</source>
        <translation>Select all</translation>
    </message>
</context>
<context>
    <name>MessageEditingWidget</name>
    <message>
        <source>compose message...</source>
        <translation>Compose message</translation>
    </message>
    <message>
        <source>_noMicMessage</source>
        <translation>Please attach a microphone and try again</translation>
    </message>
</context>
<context>
    <name>ReplyMessageOutLine</name>
    <message>
        <source>_quotedMessageUnknown</source>
        <translation>Original message</translation>
    </message>
</context>
<context>
    <name>RecordWidget</name>
    <message>
        <source>_releaseOutToCancelRecord</source>
        <translation>Release outside to cancel</translation>
    </message>
</context>
<context>
    <name>LoadingSign</name>
    <message>
        <source>_loading</source>
        <translation>Loading ...</translation>
    </message>
</context>
<context>
    <name>ConversationTab</name>
    <message>
        <source>_conversationNotFound</source>
        <translation>Nothing found</translation>
    </message>
    <message>
        <source>_IsNotPossibleForwardMsg</source>
        <translation>its not possible to forward Message to this conversation</translation>
    </message>
</context>
<context>
    <name>ChooseRecipientWidget</name>
    <message>
        <source>_ChooseRecipient</source>
        <translation>Choose recipient</translation>
    </message>
</context>
<context>
    <name>NightModeWidget</name>
    <message>
        <source>_NightMode</source>
        <translation>Night mode</translation>
    </message>
    <message>
        <source>_ThemeLoadingPleaseWait</source>
        <translation>Theme is loading. Please wait ...</translation>
    </message>
</context>
<context>
    <name>ConnectionStatusWidget</name>
    <message>
        <source>_loading</source>
        <translation>Loading ...</translation>
    </message>
    <message>
        <source>_disconnected</source>
        <translation>Disconnected</translation>
    </message>
    <message>
        <source>_connecting</source>
        <translation>Connecting ...</translation>
    </message>
    <message>
        <source>_connected</source>
        <translation>Connected</translation>
    </message>
</context>
<context>
    <name>ContentPanel</name>
    <message>
        <source>_PleaseSelectAChat</source>
        <translation>Please select a chat to start messaging</translation>
    </message>
</context>
<context>
    <name>MessengerMainWindow</name>
    <message>
        <source>New Channel</source>
        <translation>New channel</translation>
    </message>
    <message>
        <source>New Group</source>
        <translation>New group</translation>
    </message>
    <message>
        <source>_contactList</source>
        <translation>Contacts</translation>
    </message>
    <message>
        <source>StickerShop</source>
        <translation>Sticker market</translation>
    </message>
    <message>
        <source>_Support</source>
        <translation>Support</translation>
    </message>
    <message>
        <source>_settings</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>_logout</source>
        <translation>Log out</translation>
    </message>
    <message>
        <source>_Show</source>
        <translation>Show</translation>
    </message>
    <message>
        <source>_Exit</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>_LogoutMessage</source>
        <translation>Do you want to log out?</translation>
    </message>
    <message>
        <source>_removeStickerPackageId</source>
        <translation>Do you want to remove this sticker package?</translation>
    </message>
    <message>
        <source>_UserIsDeactive</source>
        <translation>Your account has been deactivated.</translation>
    </message>
</context>
<context>
    <name>SideMenu</name>
    <message>
        <source>_UpdateAvailable</source>
        <translation>Update available</translation>
    </message>
    <message>
        <source>_AppVersion</source>
        <translation>Version</translation>
    </message>
</context>
<context>
    <name>PhotoGalleryWidget</name>
    <message>
        <source>_LoadingBackgroundPhotos</source>
        <translation>Loading background photos</translation>
    </message>
    <message>
        <source>_Close</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>PopUpWarning</name>
    <message>
        <source>_YesString</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>_NoString</source>
        <translation>No</translation>
    </message>
    <message>
        <source>_ContinueString</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>OKString</source>
        <translation>Ok</translation>
    </message>
</context>
<context>
    <name>SearchBar</name>
    <message>
        <source>SearchBarHintText</source>
        <translation>Search</translation>
    </message>
</context>
<context>
    <name>ThemeHandler</name>
    <message>
        <source>_ThemeLoadingPleaseWait</source>
        <translation>Theme is loading. Please wait ...</translation>
    </message>
    <message>
        <source>_ThemeNotValid</source>
        <translation>Theme file is not valid.</translation>
    </message>
</context>
<context>
    <name>ToastMessage</name>
    <message>
        <source>_noAudioDevice</source>
        <translation>No audio device found: playing without sound</translation>
    </message>
    <message>
        <source>_alreadyVoted</source>
        <translation>You have already voted</translation>
    </message>
    <message>
        <source>_voteSubmitted</source>
        <translation>Vote submitted</translation>
    </message>
    <message>
        <source>_resultDisabled</source>
        <translation>Viewing results is disabled</translation>
    </message>
    <message>
        <source>_pollNotFound</source>
        <translation>Poll not found</translation>
    </message>
    <message>
        <source>_pollDisabled</source>
        <translation>Poll is disabled</translation>
    </message>
    <message>
        <source>_invalidPollData</source>
        <translation>Invalid poll data</translation>
    </message>
    <message>
        <source>_notAllowedToVote</source>
        <translation>You are not allowed to vote</translation>
    </message>
    <message>
        <source>_invalidVoteData</source>
        <translation>Invalid vote data</translation>
    </message>
    <message>
        <source>_uploadInternalError</source>
        <translation>Upload internal error</translation>
    </message>
    <message>
        <source>_uploadNetworkError</source>
        <translation>A network error occured while uploading</translation>
    </message>
    <message>
        <source>_uploadFailed</source>
        <translation>Upload failed</translation>
    </message>
    <message>
        <source>_uploadFileTooLarge</source>
        <translation>The file is too large to send</translation>
    </message>
    <message>
        <source>_uploadFileTypeNotSupported</source>
        <translation>Invalid file extension</translation>
    </message>
    <message>
        <source>_uploadHashingStarted</source>
        <translation>Preparing file</translation>
    </message>
    <message>
        <source>_uploadZeroSizedFile</source>
        <translation>Invalid file</translation>
    </message>
    <message>
        <source>_uploadVideoFileInfoFailed</source>
        <translation>Video file upload failed</translation>
    </message>
    <message>
        <source>_uploadVideoThumbnailGenerationFailed</source>
        <translation>Video file info recieve failed</translation>
    </message>
    <message>
        <source>_uploadingAvatarFailed</source>
        <translation>File upload failed</translation>
    </message>
    <message>
        <source>_LookupFoundNothing</source>
        <translation>Nothing was found under this name</translation>
    </message>
    <message>
        <source>_InvalidChannelLink</source>
        <translation>Invalid link</translation>
    </message>
    <message>
        <source>_RefusedConversationList</source>
        <translation>The server sent a list of conversations too large to load</translation>
    </message>
    <message>
        <source>_RefusedContactList</source>
        <translation>The server sent a list of contacts too large to load</translation>
    </message>
    <message>
        <source>_RefusedGroupsAndChannels</source>
        <translation>The server sent a list of your groups and channels too large to load</translation>
    </message>
    <message>
        <source>_RefusedGroupMembers</source>
        <translation>The server sent a list of group members too large to load</translation>
    </message>
    <message>
        <source>_ChannelLinkAlreadyExist</source>
        <translation>Link already exists</translation>
    </message>
    <message>
        <source>Unknown Security Error</source>
        <translation>Unknown security error</translation>
    </message>
    <message>
        <source>IP Blocked</source>
        <translation>Due to sending unauthorized requests by your network, for a period of 15 minutes, no new request can be accepted.</translation>
    </message>
    <message>
        <source>Not Authorized</source>
        <translation>Not authorized</translation>
    </message>
    <message>
        <source>Invalid Platform</source>
        <translation>Invalid platform</translation>
    </message>
    <message>
        <source>Invalid Client Version</source>
        <translation>Invalid client version</translation>
    </message>
    <message>
        <source>Invalid Request Identifier</source>
        <translation>Invalid request identifier</translation>
    </message>
    <message>
        <source>Invalid Authentication Data</source>
        <translation>Invalid authentication data</translation>
    </message>
    <message>
        <source>Wrong Hash Method</source>
        <translation>Wrong hash method</translation>
    </message>
    <message>
        <source>Wrong Encryption Method</source>
        <translation>Wrong encryption method</translation>
    </message>
    <message>
        <source>Wrong Protocol</source>
        <translation>Wrong protocol</translation>
    </message>
    <message>
        <source>Invalid Phone Number</source>
        <translation>Invalid phone number</translation>
    </message>
    <message>
        <source>Too Many Request</source>
        <translation>Too many request</translation>
    </message>
    <message>
        <source>Invalid File Extension</source>
        <translation>Invalid file extension</translation>
    </message>
    <message>
        <source>File Too Large</source>
        <translation>File is too large to be uploaded</translation>
    </message>
    <message>
        <source>Invalid Thumbnail File Extension</source>
        <translation>Invalid thumbnail file extension</translation>
    </message>
    <message>
        <source>Thumbnail File Too Large</source>
        <translation>Thumbnail file Too large</translation>
    </message>
</context>
<context>
    <name>ForceUpdateError</name>
    <message>
        <source>_ForceUpdateMessage</source>
        <translation>An update is availble</translation>
    </message>
    <message>
        <source>_DownloadNewVersion</source>
        <translation>Update</translation>
    </message>
</context>
<context>
    <name>UpdateApp</name>
    <message>
        <source>_AppVersion</source>
        <translation>Version </translation>
    </message>
    <message>
        <source>_ok</source>
        <translation>Ok</translation>
    </message>
</context>
<context>
    <name>UpdateAvailable</name>
    <message>
        <source>_update</source>
        <translation>Update</translation>
    </message>
</context>
<context>
    <name>UpdateProgress</name>
    <message>
        <source>_DownloadStart</source>
        <translation>Start downloading update</translation>
    </message>
    <message>
        <source>_Downloading</source>
        <translation>Downloading</translation>
    </message>
    <message>
        <source>_DownloadFinished</source>
        <translation>Download finished</translation>
    </message>
    <message>
        <source>_DownloadCancelled</source>
        <translation>Download cancled</translation>
    </message>
    <message>
        <source>_Extracting</source>
        <translation>Preparing update</translation>
    </message>
    <message>
        <source>_UpdateError</source>
        <translation>Update failed</translation>
    </message>
</context>
<context>
    <name>UpdatingPleaseWaitWidget</name>
    <message>
        <source>_status</source>
        <translation>Updating...</translation>
    </message>
    <message>
        <source>_plzWait</source>
        <translation>Please wait</translation>
    </message>
</context>
<context>
    <name>Intro</name>
    <message>
        <source>_IntroButton</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>_Farsi</source>
        <translation>فارسی</translation>
    </message>
    <message>
        <source>_English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>_Version</source>
        <translation>Version </translation>
    </message>
    <message>
        <source>_TermOfAgreement</source>
        <translation>&lt;a href=&quot;https://kelvaniplus.com/terms?fa&quot; style =&quot;text-decoration:none ;color:#527ea5&quot; &gt; •  Term Of Agreement • © Kelvani+. All rights reserved. &lt;/a&gt;</translation>
    </message>
    <message>
        <source>into_nextbutton</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>_ErrorNetwork</source>
        <translation>Network error</translation>
    </message>
</context>
<context>
    <name>EnterMobileNumber</name>
    <message>
        <source>_EnterMobileNumber</source>
        <translation>Regiester your phone number</translation>
    </message>
    <message>
        <source>_RegistrationInfo</source>
        <translation>To complete registration process, a code will be sent to you.</translation>
    </message>
    <message>
        <source>_WrongCountryCode</source>
        <translation>Wrong country code</translation>
    </message>
    <message>
        <source>_ErrorMobileNumberNotValid</source>
        <translation>Phone number is not valid</translation>
    </message>
    <message>
        <source>_IpBlocked</source>
        <translation>Due to sending unauthorized requests from your network, no new request would be accepted in next 15 minutes.</translation>
    </message>
    <message>
        <source>_ForceUpdateError</source>
        <translation>Too many update requests</translation>
    </message>
    <message>
        <source>_DownloadLink</source>
        <translation>&lt;a href=&quot;https://kelvaniplus.com/&quot; style =&quot;text-decoration:none ;color:#527ea5&quot; &gt;Download new version&lt;/a&gt;</translation>
    </message>
    <message>
        <source>_TooManySMSRequest</source>
        <translation>Too many SMS requests</translation>
    </message>
    <message>
        <source>_InternalError</source>
        <translation>Internal error</translation>
    </message>
    <message>
        <source>_ConnectionType</source>
        <translation>Connection type</translation>
    </message>
    <message>
        <source>_Version</source>
        <translation>Version</translation>
    </message>
</context>
<context>
    <name>EnterActivationCode</name>
    <message>
        <source>ActivationCode</source>
        <translation>Activation code</translation>
    </message>
    <message>
        <source>EditMobileNumber</source>
        <translation>Wrong phone number? &lt;a href=&quot;https://kelvaniplus.com/&quot; style =&quot;text-decoration:none ;color:#527ea5&quot; &gt;  TRY AGAIN &lt;/a&gt;</translation>
    </message>
    <message>
        <source>ResendActivationCode</source>
        <translation>Resend activation code</translation>
    </message>
    <message>
        <source>SendActivationCodebyIVR</source>
        <translation>Send activation code by IVR</translation>
    </message>
    <message>
        <source>_submit</source>
        <translation>Submit</translation>
    </message>
    <message>
        <source>_ErrorCodeInvalid</source>
        <translation>Code is not valid</translation>
    </message>
    <message>
        <source>_TooManySMSRequest</source>
        <translation>Too many SMS requests</translation>
    </message>
    <message>
        <source>_VoiceCallComing</source>
        <translation>A voice call will tell you the code shortly.</translation>
    </message>
    <message>
        <source>_TooManyIVRRequest</source>
        <translation>Too many VR requsets</translation>
    </message>
    <message>
        <source>_InternalError</source>
        <translation>Internal error</translation>
    </message>
    <message>
        <source>_ConnectionType</source>
        <translation>Connection type</translation>
    </message>
    <message>
        <source>_Version</source>
        <translation>Version</translation>
    </message>
</context>
<context>
    <name>ConnectionTypeWidget</name>
    <message>
        <source>_ConnectionType</source>
        <translation>Connection type</translation>
    </message>
    <message>
        <source>_AutoProxy</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>_HTTPProxy</source>
        <translation>HTTP proxy</translation>
    </message>
    <message>
        <source>_Socks5Proxy</source>
        <translation>SOCKS5 proxy</translation>
    </message>
    <message>
        <source>_HostName</source>
        <translation>HostName</translation>
    </message>
    <message>
        <source>_Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>_Username</source>
        <translation>User name</translation>
    </message>
    <message>
        <source>_Password</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>_Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>_Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>ContactProfile</name>
    <message>
        <source>_SendMessage</source>
        <translation>Send message</translation>
    </message>
    <message>
        <source>_LastSeen...</source>
        <translation>Last seen : ...</translation>
    </message>
    <message>
        <source>_PhoneNumber</source>
        <translation>Phone number</translation>
    </message>
    <message>
        <source>_UserID</source>
        <translation>User ID</translation>
    </message>
    <message>
        <source>_Motto</source>
        <translation>Motto</translation>
    </message>
    <message>
        <source>_Media</source>
        <translation>Media</translation>
    </message>
    <message>
        <source>_PictureAndMovie</source>
        <translation>Picture and movies</translation>
    </message>
    <message>
        <source>_Voices</source>
        <translation>Voice messages</translation>
    </message>
    <message>
        <source>_Linkes</source>
        <translation>Links</translation>
    </message>
    <message>
        <source>_ReceivemuteCheckBox</source>
        <translation>Notifications</translation>
    </message>
    <message>
        <source>_DeleteChatHistory</source>
        <translation>Delete chat history</translation>
    </message>
    <message>
        <source>_ReportAbuse</source>
        <translation>Report abuse</translation>
    </message>
    <message>
        <source>_UserBlocking</source>
        <translation>Block user</translation>
    </message>
    <message>
        <source>_UserUnblocking</source>
        <translation>Unblock</translation>
    </message>
    <message>
        <source>_blockContact</source>
        <translation>Block contact</translation>
    </message>
    <message>
        <source>_removeContact</source>
        <translation>Delete contact</translation>
    </message>
    <message>
        <source>_DeleteContact</source>
        <translation>Delete contact</translation>
    </message>
    <message>
        <source>_DeleteContactList</source>
        <translation>Delete contact list</translation>
    </message>
    <message>
        <source>_editContact</source>
        <translation>Edit contact</translation>
    </message>
    <message>
        <source>_you</source>
        <translation>You</translation>
    </message>
    <message>
        <source>_BlockUserWarningMessage</source>
        <translation>Do you want to block user?</translation>
    </message>
    <message>
        <source>_UnblockUserWarningMessage</source>
        <translation>Do you want to unblock user?</translation>
    </message>
    <message>
        <source>_contactProfileDeleteContact</source>
        <translation>Do you want to remove contact?</translation>
    </message>
    <message>
        <source>_DeleteContactWarningMessage</source>
        <translation>Do you want to remove the contact?</translation>
    </message>
    <message>
        <source>_DeleteHistoryWarningMessage</source>
        <translation>Do you want to clear chat history?</translation>
    </message>
    <message>
        <source>_DeleteContactListWarningMessage</source>
        <translation>Do you want to remove conversation history?</translation>
    </message>
</context>
<context>
    <name>ContactSelect</name>
    <message>
        <source>_SelectionMess</source>
        <translation>Select contacts</translation>
    </message>
    <message>
        <source>_Invite</source>
        <translation>Invite</translation>
    </message>
    <message>
        <source>_Ignore</source>
        <translation>Ignore</translation>
    </message>
    <message>
        <source>_SearchContacts</source>
        <translation>Search contacts</translation>
    </message>
    <message>
        <source>_notFound</source>
        <translation>Not found</translation>
    </message>
</context>
<context>
    <name>ContactTabWidget</name>
    <message>
        <source>_Contacts</source>
        <translation>Contacts</translation>
    </message>
    <message>
        <source>_Close</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>UserProfile</name>
    <message>
        <source>_UserName</source>
        <translation>Username</translation>
    </message>
    <message>
        <source>_Motto</source>
        <translation>Motto</translation>
    </message>
    <message>
        <source>_UserID</source>
        <translation>User ID</translation>
    </message>
    <message>
        <source>_Abort</source>
        <translation>Abort</translation>
    </message>
    <message>
        <source>_Submit</source>
        <translation>Submit</translation>
    </message>
    <message>
        <source>_EnterUserName</source>
        <translation>Enter username</translation>
    </message>
    <message>
        <source>_NetWorkError</source>
        <translation>Network error</translation>
    </message>
</context>
<context>
    <name>PollWidget</name>
    <message>
        <source>_vote</source>
        <translation>Vote</translation>
    </message>
    <message>
        <source>_showResults</source>
        <translation>Show results</translation>
    </message>
    <message>
        <source>_unsupportedMessageType</source>
        <translation>Unsupported message type</translation>
    </message>
    <message>
        <source>_noOptionSelected</source>
        <translation>No option selected</translation>
    </message>
</context>
<context>
    <name>PollResultWidget</name>
    <message>
        <source>_PollResult</source>
        <translation>Poll Result</translation>
    </message>
    <message>
        <source>_NumberOfMemberParticipateInPoll</source>
        <translation>number of people participating in poll : </translation>
    </message>
    <message numerus="yes">
        <source>_People</source>
        <translation>
            <numerusform> person</numerusform>
            <numerusform> people</numerusform>
        </translation>
    </message>
    <message>
        <source>_Submit</source>
        <translation>Confirm</translation>
    </message>
</context>
<context>
    <name>PollOptionViewer</name>
    <message numerus="yes">
        <source>_Person</source>
        <translation>
            <numerusform> person</numerusform>
            <numerusform> people</numerusform>
        </translation>
    </message>
    <message>
        <source>_PercentageSigne</source>
        <translation>%</translation>
    </message>
</context>
<context>
    <name>CreatePollWidget</name>
    <message>
        <source>_CreatePoll</source>
        <translation>Create Poll</translation>
    </message>
    <message>
        <source>_PollQuestion</source>
        <translation>Poll Question</translation>
    </message>
    <message>
        <source>_Options</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>_AddAnOption</source>
        <translation>Add an option to poll!</translation>
    </message>
    <message>
        <source>_AddOption</source>
        <translation>Add Option</translation>
    </message>
    <message>
        <source>_MultipleChoicesSimultaneously</source>
        <translation>Multiple Choices</translation>
    </message>
    <message>
        <source>_PossibilityToViewResults</source>
        <translation>View Result</translation>
    </message>
    <message>
        <source>_Create</source>
        <translation>Create</translation>
    </message>
    <message>
        <source>_Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>ContactTab</name>
    <message>
        <source>No contact find.</source>
        <translation>No contacts found</translation>
    </message>
</context>
<context>
    <name>AddNewContact</name>
    <message>
        <source>_AddNewContact</source>
        <translation>Add new contact</translation>
    </message>
    <message>
        <source>_Name</source>
        <translation>First name</translation>
    </message>
    <message>
        <source>_Family</source>
        <translation>Last name</translation>
    </message>
    <message>
        <source>_EnterMobileNumber</source>
        <translation>Mobile number</translation>
    </message>
    <message>
        <source>_Create</source>
        <translation>Create</translation>
    </message>
    <message>
        <source>_Ignor</source>
        <translation>Ignore</translation>
    </message>
    <message>
        <source>_EnterName</source>
        <translation>Enter name</translation>
    </message>
</context>
<context>
    <name>EditContact</name>
    <message>
        <source>_editContactTitle</source>
        <translation>Edit Contact</translation>
    </message>
    <message>
        <source>_name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>_family</source>
        <translation>Family</translation>
    </message>
    <message>
        <source>_save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>_cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>MessageUtility</name>
    <message>
        <source>_Sticker</source>
        <translation>Sticker</translation>
    </message>
    <message>
        <source>_MsgFileType_Image</source>
        <translation>Image</translation>
    </message>
    <message>
        <source>_MsgFileType_Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>_MsgFileType_Gif</source>
        <translation>Gif</translation>
    </message>
    <message>
        <source>_MsgFileType_PushToTalk</source>
        <translation>Voice</translation>
    </message>
    <message>
        <source>_MsgFileType_Other</source>
        <translation>File</translation>
    </message>
    <message>
        <source>_Location</source>
        <translation>Location</translation>
    </message>
    <message>
        <source>_MsgMinorType_Poll</source>
        <translation>Poll</translation>
    </message>
    <message>
        <source>_MsgMinorType_Call</source>
        <translation>Call</translation>
    </message>
</context>
<context>
    <name>EditMessageWidget</name>
    <message>
        <source>_EditMessage</source>
        <translation>Edit message</translation>
    </message>
</context>
<context>
    <name>ForwardMessageWidget</name>
    <message>
        <source>_ForwardMessage</source>
        <translation>Forward</translation>
    </message>
    <message>
        <source>_forwardedMessage</source>
        <translation>Message</translation>
    </message>
</context>
<context>
    <name>CaptionBox</name>
    <message>
        <source>_caption</source>
        <translation>Caption</translation>
    </message>
</context>
<context>
    <name>FilesSenderWidget</name>
    <message>
        <source>Send</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>ChannelSuggestionBoard</name>
    <message>
        <source>_SeeAll</source>
        <translation>See all</translation>
    </message>
</context>
<context>
    <name>CategoryPageWidget</name>
    <message>
        <source>_MarketGoBack</source>
        <translation>Back</translation>
    </message>
</context>
<context>
    <name>MarketWidget</name>
    <message>
        <source>_goToDefaultLanding</source>
        <translation>Market home</translation>
    </message>
</context>
<context>
    <name>EmojiButtonsPanel</name>
    <message>
        <source>recent</source>
        <translation>Recent</translation>
    </message>
    <message>
        <source>people</source>
        <translation>People</translation>
    </message>
    <message>
        <source>nature</source>
        <translation>Nature</translation>
    </message>
    <message>
        <source>food</source>
        <translation>Food</translation>
    </message>
    <message>
        <source>activities</source>
        <translation>Activities</translation>
    </message>
    <message>
        <source>travel</source>
        <translation>Travel</translation>
    </message>
    <message>
        <source>objects</source>
        <translation>Objects</translation>
    </message>
    <message>
        <source>symbols</source>
        <translation>Symbols</translation>
    </message>
</context>
<context>
    <name>StickerEmojiPopUpHeader</name>
    <message>
        <source>_emojis</source>
        <translation>Emojies</translation>
    </message>
    <message>
        <source>_stickers</source>
        <translation>Stickers</translation>
    </message>
</context>
<context>
    <name>StickersWidget</name>
    <message>
        <source>_noStickersFound</source>
        <translation>No sticker found</translation>
    </message>
    <message>
        <source>_StickerMarket</source>
        <translation>Sticker market</translation>
    </message>
</context>
<context>
    <name>ProgressCircle</name>
    <message>
        <source>_downloadStalled</source>
        <translation>Download stalled</translation>
    </message>
</context>
<context>
    <name>OtherFileWidget</name>
    <message>
        <source>_location</source>
        <translation>Location</translation>
    </message>
    <message>
        <source>_ApplyTheme?</source>
        <translation>Apply selected theme?</translation>
    </message>
</context>
<context>
    <name>EnterPassword</name>
    <message>
        <source>_EnterPassword</source>
        <translation>Enter password</translation>
    </message>
    <message>
        <source>_Enter</source>
        <translation>Enter</translation>
    </message>
    <message>
        <source>_LogoutAccount</source>
        <translation>Logout acount</translation>
    </message>
    <message>
        <source>_InvalidPassword</source>
        <translation>Invalid password</translation>
    </message>
    <message>
        <source>_TryAgainLater</source>
        <translation>Too many wrong tries: wait %1 s and try again</translation>
    </message>
</context>
<context>
    <name>WindowsNotification</name>
    <message>
        <source>_sticker</source>
        <translation>Sticker</translation>
    </message>
    <message>
        <source>_image</source>
        <translation>Image</translation>
    </message>
    <message>
        <source>_video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>_gif</source>
        <translation>GIF</translation>
    </message>
    <message>
        <source>_pushToTalk</source>
        <translation>Voice message</translation>
    </message>
    <message>
        <source>_otherFile</source>
        <translation>File</translation>
    </message>
    <message>
        <source>_location</source>
        <translation>Location</translation>
    </message>
    <message>
        <source>_poll</source>
        <translation>Poll</translation>
    </message>
    <message>
        <source>_youHaveBeenAddedToGroup</source>
        <translation>You have beed added to group</translation>
    </message>
    <message>
        <source>_youHaveBeenAddedToChannel</source>
        <translation>You have beed added to channel</translation>
    </message>
</context>
<context>
    <name>DeleteMessage</name>
    <message>
        <source>_Delete</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>_Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>_DeleteWarning1 </source>
        <translation>Do you want to delete</translation>
    </message>
    <message numerus="yes">
        <source> _DeleteWarning2</source>
        <translation>
            <numerusform>selected message?</numerusform>
            <numerusform>selected messages?</numerusform>
        </translation>
    </message>
    <message>
        <source>_deleteFor</source>
        <translation>Delete for</translation>
    </message>
    <message>
        <source>_deleteForAll</source>
        <translation>Delete for all</translation>
    </message>
</context>
<context>
    <name>ChatWindow</name>
    <message>
        <source>_deselectMessageAction</source>
        <translation>Deselect</translation>
    </message>
    <message>
        <source>_deleteSelectedMessagesAction</source>
        <translation>Delete selected messages</translation>
    </message>
    <message>
        <source>_forwardSelectedMessagesAction</source>
        <translation>Forward selected messages</translation>
    </message>
    <message>
        <source>_removeGroup</source>
        <translation>Remove group</translation>
    </message>
    <message>
        <source>_selectFiles</source>
        <translation>Select files</translation>
    </message>
    <message>
        <source>_allFilesFilter</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>_EditActionNotAllowed</source>
        <translation>Action not allowed</translation>
    </message>
    <message>
        <source>Mute</source>
        <translation>Mute</translation>
    </message>
    <message>
        <source>Unmute</source>
        <translation>Unmute</translation>
    </message>
    <message>
        <source>_DeleteHistoryWarningMessage</source>
        <translation>Do you want to delete the history of the group?</translation>
    </message>
</context>
<context>
    <name>ForwardStateMessage</name>
    <message>
        <source>_ChoseChatRecipient</source>
        <translation>Choose chat recipient</translation>
    </message>
</context>
<context>
    <name>CreateChannel</name>
    <message>
        <source>_Error: this ID has already been registered</source>
        <translation>This ID has already been registered</translation>
    </message>
    <message>
        <source>_CreateChannel</source>
        <translation>Create channel</translation>
    </message>
    <message>
        <source>_ChannelInformation</source>
        <translation>Channel information</translation>
    </message>
    <message>
        <source>_ChannelNameContain</source>
        <translation>Channel name</translation>
    </message>
    <message>
        <source>_ChannelMottoContain</source>
        <translation>Channel description</translation>
    </message>
    <message>
        <source>_ChannelIDContain</source>
        <translation>Channel ID</translation>
    </message>
    <message>
        <source>_ReplyAllowed</source>
        <translation>Reply allowed for followers</translation>
    </message>
    <message>
        <source>_Next</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>_Ignore</source>
        <translation>Ignore</translation>
    </message>
    <message>
        <source>_Create</source>
        <translation>Create</translation>
    </message>
    <message>
        <source>_Back</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>_Erorr: this ID is invalid</source>
        <translation>ID is invalid</translation>
    </message>
    <message>
        <source>_Error: channel ID should not be less than 6 character</source>
        <translation>Channel ID should not be less than 6 character</translation>
    </message>
</context>
<context>
    <name>AvatarDownloader</name>
    <message>
        <source>_you</source>
        <translation>You</translation>
    </message>
</context>
<context>
    <name>ChatWidget</name>
    <message>
        <source>_image</source>
        <translation>Image</translation>
    </message>
    <message>
        <source>_sticker</source>
        <translation>Sticker</translation>
    </message>
    <message>
        <source>_draftMessage</source>
        <translation>Draft</translation>
    </message>
    <message>
        <source>_you</source>
        <translation>You</translation>
    </message>
    <message>
        <source>_video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>_gif</source>
        <translation>GIF</translation>
    </message>
    <message>
        <source>_pushToTalk</source>
        <translation>Voice message</translation>
    </message>
    <message>
        <source>_file</source>
        <translation>File</translation>
    </message>
    <message>
        <source>_location</source>
        <translation>Location</translation>
    </message>
    <message>
        <source>_poll</source>
        <translation>Poll</translation>
    </message>
    <message>
        <source>_outgoingCall</source>
        <translation>OutGoing call</translation>
    </message>
    <message>
        <source>_outgoingCall0</source>
        <translation>OutGoing call</translation>
    </message>
    <message>
        <source>_incommingCall</source>
        <translation>Incoming call</translation>
    </message>
    <message>
        <source>_missedCall</source>
        <translation>Missed call</translation>
    </message>
    <message>
        <source>_ViewUserInfo</source>
        <translation>View user info</translation>
    </message>
    <message>
        <source>_ViewGroupInfo</source>
        <translation>View group info</translation>
    </message>
    <message>
        <source>_ViewChannelInfo</source>
        <translation>View channel info</translation>
    </message>
    <message>
        <source>_Unpin</source>
        <translation>Unpin</translation>
    </message>
    <message>
        <source>_PinToTop</source>
        <translation>Pin to top</translation>
    </message>
</context>
<context>
    <name>ChatWindowTitle</name>
    <message>
        <source>_is typing</source>
        <translation>is typing</translation>
    </message>
    <message>
        <source>_ViewInWeb</source>
        <translation>View web page</translation>
    </message>
    <message>
        <source>_cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>_you</source>
        <translation>You</translation>
    </message>
    <message numerus="yes">
        <source>_members</source>
        <translation>
            <numerusform>member</numerusform>
            <numerusform>members</numerusform>
        </translation>
    </message>
    <message>
        <source>_LastSeen...</source>
        <translation>Last seen : ...</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>Forward</translation>
    </message>
    <message numerus="yes">
        <source>Message</source>
        <translation>
            <numerusform>message</numerusform>
            <numerusform>messages</numerusform>
        </translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
</context>
<context>
    <name>BlockedNotification</name>
    <message>
        <source>_userIsBlocked</source>
        <translation>User is blocked</translation>
    </message>
    <message>
        <source>_unblockUser</source>
        <translation>Unblock</translation>
    </message>
    <message>
        <source>_unblockUserWarning</source>
        <translation>Do you want to unblock user?</translation>
    </message>
</context>
<context>
    <name>CreateGroup</name>
    <message>
        <source>_CreateGroup</source>
        <translation>Create group</translation>
    </message>
    <message>
        <source>_GroupInformation</source>
        <translation>Group information</translation>
    </message>
    <message>
        <source>_EnterGroupName</source>
        <translation>Enter group name</translation>
    </message>
    <message>
        <source>_GroupMotto</source>
        <translation>Group motto</translation>
    </message>
    <message>
        <source>_Next</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>_Ignore</source>
        <translation>Ignore</translation>
    </message>
    <message>
        <source>_Create</source>
        <translation>Create</translation>
    </message>
    <message>
        <source>_Back</source>
        <translation>Back</translation>
    </message>
</context>
<context>
    <name>EditChannel</name>
    <message>
        <source>_EditChannel</source>
        <translation>Edit channel</translation>
    </message>
    <message>
        <source>_ChannelNameContain</source>
        <translation>Channel name</translation>
    </message>
    <message>
        <source>_ChannelMottoContain</source>
        <translation>Channel description</translation>
    </message>
    <message>
        <source>_ChannelIDContain</source>
        <translation>Channel Id</translation>
    </message>
    <message>
        <source>_ReplyAllowed</source>
        <translation>Reply allowed</translation>
    </message>
    <message>
        <source>_Submit</source>
        <translation>Submit</translation>
    </message>
    <message>
        <source>_Ignore</source>
        <translation>Ignore</translation>
    </message>
    <message>
        <source>_Erorr: this link is invalid</source>
        <translation>Link is invalid</translation>
    </message>
    <message>
        <source>_Error: channel link should not be less than 6 character</source>
        <translation>Channel link should not be less than 6 character</translation>
    </message>
    <message>
        <source>_NetWorkError</source>
        <translation> NetWork error</translation>
    </message>
</context>
<context>
    <name>EditGroup</name>
    <message>
        <source>_EditGroup</source>
        <translation>Edit group</translation>
    </message>
    <message>
        <source>_GroupName</source>
        <translation>Group name</translation>
    </message>
    <message>
        <source>_GroupDescription</source>
        <translation>Group description</translation>
    </message>
    <message>
        <source>_Submit</source>
        <translation>Submit</translation>
    </message>
    <message>
        <source>_Ignor</source>
        <translation>Ignore</translation>
    </message>
    <message>
        <source>_EnterGroupNamePlease</source>
        <translation>Please enter group name</translation>
    </message>
    <message>
        <source>_NetWorkError</source>
        <translation>Network error</translation>
    </message>
</context>
<context>
    <name>PasswordPopup</name>
    <message>
        <source>_SetPassword</source>
        <translation>Set password</translation>
    </message>
    <message>
        <source>_ChagePassword</source>
        <translation>Change password</translation>
    </message>
    <message>
        <source>_DisablePassword</source>
        <translation>Disable password</translation>
    </message>
    <message>
        <source>_EnterPassword</source>
        <translation>Enter password</translation>
    </message>
    <message>
        <source>_ReenterPassword</source>
        <translation>Reenter password</translation>
    </message>
    <message>
        <source>_EnterCurrentPassword</source>
        <translation>Enter currnet password</translation>
    </message>
    <message>
        <source>_EnterNewPassword</source>
        <translation>Enter new password</translation>
    </message>
    <message>
        <source>_ReenterNewPassword</source>
        <translation>Reenter new password</translation>
    </message>
    <message>
        <source>_SetPasswordDescription</source>
        <translation>By activating the password, an icon appears on the top left-hand side,by clicking on that The password page will be displayed, which will only allow access to the software by entering the password.</translation>
    </message>
    <message>
        <source>_note</source>
        <translation>If you forget your password you have to re-activate your application</translation>
    </message>
    <message>
        <source>_active</source>
        <translation>Active</translation>
    </message>
    <message>
        <source>_change</source>
        <translation>Change</translation>
    </message>
    <message>
        <source>_claer</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>_Back</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>_PasswordNotMatch</source>
        <translation>Password do not match</translation>
    </message>
    <message>
        <source>_WrongPassword</source>
        <translation>Wrong password</translation>
    </message>
    <message>
        <source>_PasswordEmpty</source>
        <translation>The password cannot be empty</translation>
    </message>
    <message>
        <source>_PasswordNotSet</source>
        <translation>The password could not be set, try again</translation>
    </message>
    <message>
        <source>_TryAgainLater</source>
        <translation>Too many wrong tries: wait %1 s and try again</translation>
    </message>
</context>
<context>
    <name>ActiveSessionsWidget</name>
    <message>
        <source>_ActiveSessions</source>
        <translation>Active Sessions</translation>
    </message>
    <message>
        <source>_Close</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>SessionWidget</name>
    <message>
        <source>_CurrentSession</source>
        <translation>Current Session</translation>
    </message>
</context>
<context>
    <name>ChatMessageWidget</name>
    <message>
        <source>_ReplyMessage</source>
        <translation>Reply message</translation>
    </message>
    <message>
        <source>_EditMessage</source>
        <translation>Edit message</translation>
    </message>
    <message>
        <source>_CopySelectedText</source>
        <translation>Copy selected text</translation>
    </message>
    <message>
        <source>_CopyText</source>
        <translation>Copy text</translation>
    </message>
    <message>
        <source>_Forward</source>
        <translation>Forward</translation>
    </message>
    <message>
        <source>_DeleteMsg</source>
        <translation>Delete message</translation>
    </message>
    <message>
        <source>_CancelSend</source>
        <translation>Cancel send</translation>
    </message>
    <message>
        <source>_openFileLocation</source>
        <translation>Open file location</translation>
    </message>
    <message>
        <source>_saveAs</source>
        <translation>Save as</translation>
    </message>
    <message>
        <source>_resendMessage</source>
        <translation>Resend message</translation>
    </message>
    <message>
        <source>_saveAsFailed</source>
        <translation>The file could not be saved</translation>
    </message>
    <message>
        <source>_Edited</source>
        <translation>Edited</translation>
    </message>
    <message>
        <source>_outgoingCall</source>
        <translation>OutGoing call</translation>
    </message>
    <message>
        <source>_outgoingCall0</source>
        <translation>OutGoing call</translation>
    </message>
    <message>
        <source>_incommingCall</source>
        <translation>Incoming call</translation>
    </message>
    <message>
        <source>_missedCall</source>
        <translation>Missed call</translation>
    </message>
    <message>
        <source>_showMore</source>
        <translation>Show more</translation>
    </message>
    <message>
        <source>_messageCut</source>
        <translation>The rest of this message was not kept: it was longer than %1 characters.</translation>
    </message>
</context>
<context>
    <name>ForwardedFromWidget</name>
    <message>
        <source>_forwardedFrom</source>
        <translation>Forwarded from</translation>
    </message>
</context>
<context>
    <name>StickerMarketHeader</name>
    <message>
        <source>_stickerMarket</source>
        <translation>Sticker market</translation>
    </message>
</context>
<context>
    <name>StickerMarketSectionButtons</name>
    <message>
        <source>_newStickers</source>
        <translation>New stickers</translation>
    </message>
    <message>
        <source>_bestStickers</source>
        <translation>Best stickers</translation>
    </message>
</context>
<context>
    <name>StickerMarketStickerPackageItem</name>
    <message>
        <source>_free</source>
        <translation>Free</translation>
    </message>
</context>
<context>
    <name>StickerPackageInfoHeaderWidget</name>
    <message>
        <source>_free</source>
        <translation>Free</translation>
    </message>
    <message>
        <source>_madeBy</source>
        <translation>Made by</translation>
    </message>
</context>
<context>
    <name>StickerPackageInfoContentWidget</name>
    <message>
        <source>_areYouSure</source>
        <translation>Do you want to remove this sticker package?</translation>
    </message>
    <message>
        <source>_stickerPackageNotInstalled</source>
        <translation>The sticker package could not be installed</translation>
    </message>
    <message>
        <source>_installPackage</source>
        <translation>Install stickers</translation>
    </message>
    <message>
        <source>_cancelPackageDownload</source>
        <translation>Cancel download</translation>
    </message>
    <message>
        <source>_removePackage</source>
        <translation>Remove stickers</translation>
    </message>
</context>
<context>
    <name>LookupViewer</name>
    <message>
        <source>_Return</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>_SendMsg</source>
        <translation>Send message</translation>
    </message>
    <message>
        <source>_Preview</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>_Join</source>
        <translation>Join</translation>
    </message>
    <message numerus="yes">
        <source>_Members</source>
        <translation>
            <numerusform>member</numerusform>
            <numerusform>members</numerusform>
        </translation>
    </message>
    <message>
        <source>_viewBot</source>
        <translation>View bot</translation>
    </message>
    <message>
        <source>_cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>GroupProfile</name>
    <message>
        <source>_EditGroup</source>
        <translation>Edit group</translation>
    </message>
    <message>
        <source>_GroupDescription</source>
        <translation>Group description</translation>
    </message>
    <message>
        <source>_Media</source>
        <translation>Media</translation>
    </message>
    <message>
        <source>_PictureAndMovie</source>
        <translation>Pictures and movies</translation>
    </message>
    <message>
        <source>_Voices</source>
        <translation>Voice messages</translation>
    </message>
    <message>
        <source>_Linkes</source>
        <translation>Links</translation>
    </message>
    <message>
        <source>_ReceivemuteCheckBox</source>
        <translation>Notifications</translation>
    </message>
    <message>
        <source>_GroupLink</source>
        <translation>Group link</translation>
    </message>
    <message>
        <source>_DeleteLink</source>
        <translation>DeActivate group link</translation>
    </message>
    <message>
        <source>_CreateNewLink</source>
        <translation>Create a new link</translation>
    </message>
    <message>
        <source>_DeleteChatHistory</source>
        <translation>Delete chat history</translation>
    </message>
    <message>
        <source>_ReportAbuse</source>
        <translation>Report abuse</translation>
    </message>
    <message>
        <source>_DeleteGroupList</source>
        <translation>Leave and delete group</translation>
    </message>
    <message>
        <source>_GroupMembers</source>
        <translation>Group members</translation>
    </message>
    <message>
        <source>_AddManager</source>
        <translation>Add admin</translation>
    </message>
    <message numerus="yes">
        <source>_Member</source>
        <translation>
            <numerusform>member</numerusform>
            <numerusform>members</numerusform>
        </translation>
    </message>
    <message>
        <source>_you</source>
        <translation>You</translation>
    </message>
    <message>
        <source>_DeleteHistoryWarningMessage</source>
        <translation>Do you want to clear group chat history?</translation>
    </message>
    <message>
        <source>_LeaveGroupWarningMessage</source>
        <translation>Do you want to leave the group and delete it?</translation>
    </message>
</context>
<context>
    <name>GroupMembersWidget</name>
    <message>
        <source>_GroupMembers</source>
        <translation>Group members</translation>
    </message>
    <message>
        <source>_notFound</source>
        <translation>Not found</translation>
    </message>
    <message>
        <source>_you</source>
        <translation>You</translation>
    </message>
    <message>
        <source>_AddContact</source>
        <translation>Add contact</translation>
    </message>
</context>
<context>
    <name>ChatMember</name>
    <message>
        <source>_Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>_SeeProfile</source>
        <translation>See profile</translation>
    </message>
    <message>
        <source>_DeleteUserWarning</source>
        <translation>Delete user</translation>
    </message>
</context>
<context>
    <name>ChannelProfileAdmin</name>
    <message>
        <source>_AddMembers</source>
        <translation>Add members</translation>
    </message>
    <message>
        <source>_ChannelDescription</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>_ChannelURL</source>
        <translation>Channel link:</translation>
    </message>
    <message>
        <source>_Linkes</source>
        <translation>Links</translation>
    </message>
    <message>
        <source>_ManageChannel</source>
        <translation>Channel management</translation>
    </message>
    <message>
        <source>_Media</source>
        <translation>Media</translation>
    </message>
    <message numerus="yes">
        <source>_MembersCount</source>
        <translation>
            <numerusform>member</numerusform>
            <numerusform>members</numerusform>
        </translation>
    </message>
    <message>
        <source>_Notices</source>
        <translation>Notifications</translation>
    </message>
    <message>
        <source>_PictureAndMovie</source>
        <translation>Pictures and movies</translation>
    </message>
    <message>
        <source>_SeeFollowers</source>
        <translation>Followers</translation>
    </message>
    <message>
        <source>_Voices</source>
        <translation>Voice messages</translation>
    </message>
</context>
<context>
    <name>ChannelMemberViewer</name>
    <message>
        <source>_ChannelFollowers</source>
        <translation>Followers</translation>
    </message>
    <message>
        <source>_Confirm</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>_notFound</source>
        <translation>Not found</translation>
    </message>
    <message>
        <source>_LoadingFollowers</source>
        <translation>Loading the followers…</translation>
    </message>
    <message>
        <source>_NoFollowers</source>
        <translation>Nobody follows this channel yet.</translation>
    </message>
    <message>
        <source>_FollowersFailed</source>
        <translation>The followers could not be loaded.</translation>
    </message>
    <message>
        <source>_TryAgain</source>
        <translation>Try again</translation>
    </message>
</context>
<context>
    <name>ChannelMember</name>
    <message>
        <source>_ChangeRoll</source>
        <translation>Roll</translation>
    </message>
    <message>
        <source>_Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>_ViewProfile</source>
        <translation>View profile</translation>
    </message>
</context>
<context>
    <name>ChannelManagement</name>
    <message>
        <source>_ChannelManagement</source>
        <translation>Channel management</translation>
    </message>
    <message>
        <source>_DeleteChannel</source>
        <translation>Delete channel</translation>
    </message>
    <message>
        <source>_DeleteChannelWarningMess</source>
        <translation>Do you want to delete the channel?</translation>
    </message>
    <message>
        <source>_EditChannelInformation</source>
        <translation>Edit channel info</translation>
    </message>
    <message>
        <source>_LeaveAndDeleteChannel</source>
        <translation>Delete and leave</translation>
    </message>
    <message>
        <source>_LeaveAndDeleteChannelWarningMess</source>
        <translation>Do you want to leave the channel? </translation>
    </message>
    <message>
        <source>_No</source>
        <translation>No</translation>
    </message>
    <message>
        <source>_Yes</source>
        <translation>Yes</translation>
    </message>
</context>
<context>
    <name>ChannelAddMember</name>
    <message>
        <source>_ChannelMembers</source>
        <translation>Members</translation>
    </message>
    <message>
        <source>_cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>_confirm</source>
        <translation>Confirm</translation>
    </message>
</context>
<context>
    <name>CustomKeyboardButton</name>
    <message>
        <source>_start</source>
        <translation>Start</translation>
    </message>
</context>
<context>
    <name>ChatWindowForChannelPreview</name>
    <message>
        <source>_FollowString</source>
        <translation>Follow</translation>
    </message>
</context>
<context>
    <name>ChannelProfileNormal</name>
    <message>
        <source>_ChannelDescription</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>_ChannelURL</source>
        <translation>Channel link:</translation>
    </message>
    <message>
        <source>_LeaveChannel</source>
        <translation>Leave channel</translation>
    </message>
    <message>
        <source>_LeaveChannelWarningMessage</source>
        <translation>Do you want to leave the channel?</translation>
    </message>
    <message>
        <source>_Linkes</source>
        <translation>Links</translation>
    </message>
    <message>
        <source>_Media</source>
        <translation>Media</translation>
    </message>
    <message numerus="yes">
        <source>_MembersCount</source>
        <translation>
            <numerusform>member</numerusform>
            <numerusform>members</numerusform>
        </translation>
    </message>
    <message>
        <source>_Notices</source>
        <translation>Notifications</translation>
    </message>
    <message>
        <source>_PictureAndMovie</source>
        <translation>Pictures and movies</translation>
    </message>
    <message>
        <source>_ReportAbuse</source>
        <translation>Report abuse</translation>
    </message>
    <message>
        <source>_ViewChannel</source>
        <translation>View channel</translation>
    </message>
    <message>
        <source>_Voices</source>
        <translation>Voice messages</translation>
    </message>
</context>
<context>
    <name>BotProfile</name>
    <message>
        <source>_description</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>_id</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>_stopBot</source>
        <translation>Stop</translation>
    </message>
</context>
<context>
    <name>Setting</name>
    <message>
        <source>_Setting</source>
        <translation>Setting</translation>
    </message>
    <message>
        <source>_General</source>
        <translation>General</translation>
    </message>
    <message>
        <source>_LanguageSelect</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>_Farsi</source>
        <translation>فارسی</translation>
    </message>
    <message>
        <source>_English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>_SendBy</source>
        <translation>Send message by</translation>
    </message>
    <message>
        <source>_SendbyEnter</source>
        <translation>Send by enter</translation>
    </message>
    <message>
        <source>_SendbyCtrlEnter</source>
        <translation>Send by Ctrl+Enter</translation>
    </message>
    <message>
        <source>_NotificationPart</source>
        <translation>Notifications</translation>
    </message>
    <message>
        <source>_NotifActive</source>
        <translation>Recieve Notification</translation>
    </message>
    <message>
        <source>_ShowMessagePreview</source>
        <translation>Show message preview</translation>
    </message>
    <message>
        <source>_Multimedia</source>
        <translation>Multimedia</translation>
    </message>
    <message>
        <source>_AutomaticDownload</source>
        <translation>Automatic download</translation>
    </message>
    <message>
        <source>_Photo</source>
        <translation>Photo</translation>
    </message>
    <message>
        <source>_Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>_File</source>
        <translation>FIle</translation>
    </message>
    <message>
        <source>_privacySecurity</source>
        <translation>Privacy and security</translation>
    </message>
    <message>
        <source>_SetLocalPassword</source>
        <translation>Set local password</translation>
    </message>
    <message>
        <source>_changeLocalPassword</source>
        <translation>Change local password</translation>
    </message>
    <message>
        <source>_DisableLocalPassword</source>
        <translation>Disable local password</translation>
    </message>
    <message>
        <source>_ConnectionType</source>
        <translation>Connection type</translation>
    </message>
    <message>
        <source>_ActiveSessions</source>
        <translation>Active sessions</translation>
    </message>
    <message>
        <source>_Apearance</source>
        <translation>Apearance</translation>
    </message>
    <message>
        <source>_ChooseFont</source>
        <translation>Choose font</translation>
    </message>
    <message>
        <source>_IranSans</source>
        <translation>IranSans</translation>
    </message>
    <message>
        <source>_NotoNaskhArabic</source>
        <translation>NotoNaskhArabic</translation>
    </message>
    <message>
        <source>_OpenSans</source>
        <translation>OpenSans</translation>
    </message>
    <message>
        <source>_InterfaceScale</source>
        <translation>Interface scale</translation>
    </message>
    <message>
        <source>_AutoScaleStr</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>_ApplyScaleFactor</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>_ChoosebackGroundPhoto</source>
        <translation>Choose background photo</translation>
    </message>
    <message>
        <source>_ChooseTheme</source>
        <translation>Import theme</translation>
    </message>
    <message>
        <source>_ResetThemeToDefault</source>
        <translation>Use default theme</translation>
    </message>
    <message>
        <source>Select Theme File</source>
        <translation>Select theme file</translation>
    </message>
    <message>
        <source>Kelvani+ Theme Files(%1)</source>
        <translation>Kelvani+ Theme Files(%1)</translation>
    </message>
    <message>
        <source>_ThemeNotValid</source>
        <translation>Theme file is not valid.</translation>
    </message>
    <message>
        <source>_LanguageChange</source>
        <translation>Kelvani+ needs to restart in order to complete action. Are you sure?</translation>
    </message>
    <message>
        <source>_ScaleNeedtoReset</source>
        <translation>Application needs to restart in order to apply Changes. Are you sure?</translation>
    </message>
    <message>
        <source>_Edit</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>_DeleteProfilePic</source>
        <translation>Delete avatar</translation>
    </message>
    <message>
        <source>_DeleteProfilePicWarning</source>
        <translation>Do you want to remove your avatar?</translation>
    </message>
    <message>
        <source>_AvatarUploadSuccessFull</source>
        <translation>Avatar changed successfully</translation>
    </message>
    <message>
        <source>_AvatarUploadError</source>
        <translation>Avatar change failed</translation>
    </message>
</context>
<context>
    <name>NoticeText</name>
    <message>
        <source>_ChannelEdited</source>
        <translation>The channel's details were edited</translation>
    </message>
</context>
<context>
    <name>GroupNoticeText</name>
    <message>
        <source>_noticeLeft</source>
        <translation>%1 left the group</translation>
    </message>
    <message>
        <source>_noticeJoinedByLink</source>
        <translation>%1 joined the group by its link</translation>
    </message>
    <message>
        <source>_noticeJoined</source>
        <translation>%1 joined the group</translation>
    </message>
    <message>
        <source>_noticeAdded</source>
        <translation>%1 added %2</translation>
    </message>
    <message>
        <source>_noticeRemoved</source>
        <translation>%1 removed %2</translation>
    </message>
    <message>
        <source>_noticeMadeAdministrator</source>
        <translation>%1 made %2 an administrator</translation>
    </message>
    <message>
        <source>_noticeMadeMember</source>
        <translation>%1 made %2 a member</translation>
    </message>
    <message>
        <source>_noticeEdited</source>
        <translation>%1 changed the group's details</translation>
    </message>
    <message>
        <source>_noticeCreated</source>
        <translation>%1 created the group</translation>
    </message>
    <message>
        <source>_noticeYou</source>
        <translation>You</translation>
    </message>
    <message>
        <source>_noticeYouObject</source>
        <translation>you</translation>
    </message>
    <message>
        <source>_noticeMember</source>
        <translation>A member</translation>
    </message>
    <message>
        <source>_noticeMemberObject</source>
        <translation>a member</translation>
    </message>
</context>
<context>
    <name>StorageNotice</name>
    <message>
        <source>_diskFullNotice</source>
        <translation>The disk is full, so new messages cannot be saved. Free some space on the disk; texts that could not be sent stay on the screen, marked as failed.</translation>
    </message>
    <message>
        <source>_historyDamagedNotice</source>
        <translation>Part of the chat history stored on this device was damaged. What was kept is shown as before; the rest is fetched again from the server as you read back through your chats.</translation>
    </message>
</context>
<context>
    <name>DesktopStartup</name>
    <message>
        <source>_instanceDoesNotAnswer</source>
        <translation>Kelvani+ is already running on this computer but does not answer. Close it, then start Kelvani+ again.</translation>
    </message>
</context>
<context>
    <name>KelvaniDesktop</name>
    <message>
        <source>_signInRecordDamaged</source>
        <translation>The sign-in record on this computer was damaged, so please sign in again. Your chats and their history stay on this computer.</translation>
    </message>
</context>
</TS>
