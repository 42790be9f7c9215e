<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fa">
<context>
    <name>AvatarChoice</name>
    <message>
        <source>Open Image</source>
        <translation>انتخاب تصویر</translation>
    </message>
    <message>
        <source>Image Files (*.png *.jpg *.bmp)</source>
        <translation>فایل‌های تصویری (*.png *.jpg *.bmp)</translation>
    </message>
</context>
<context>
    <name>DateConverter</name>
    <message>
        <source>_Farvardin</source>
        <translation>فروردین</translation>
    </message>
    <message>
        <source>_Ordibehesht</source>
        <translation>اردیبهشت</translation>
    </message>
    <message>
        <source>_Khordad</source>
        <translation>خرداد</translation>
    </message>
    <message>
        <source>_Tir</source>
        <translation>تیر</translation>
    </message>
    <message>
        <source>_Mordad</source>
        <translation>مرداد</translation>
    </message>
    <message>
        <source>_Shahrivar</source>
        <translation>شهریور</translation>
    </message>
    <message>
        <source>_Mehr</source>
        <translation>مهر</translation>
    </message>
    <message>
        <source>_Aban</source>
        <translation>آبان</translation>
    </message>
    <message>
        <source>_Azar</source>
        <translation>آذر</translation>
    </message>
    <message>
        <source>_Day</source>
        <translation>دی</translation>
    </message>
    <message>
        <source>_Bahman</source>
        <translation>بهمن</translation>
    </message>
    <message>
        <source>_Esfand</source>
        <translation>اسفند</translation>
    </message>
    <message>
        <source>_January</source>
        <translation>ژانویه</translation>
    </message>
    <message>
        <source>_February</source>
        <translation>فوریه</translation>
    </message>
    <message>
        <source>_March</source>
        <translation>مارس</translation>
    </message>
    <message>
        <source>_April</source>
        <translation>آوریل</translation>
    </message>
    <message>
        <source>_May</source>
        <translation>مه</translation>
    </message>
    <message>
        <source>_June</source>
        <translation>ژوئن</translation>
    </message>
    <message>
        <source>_July</source>
        <translation>ژوئیه</translation>
    </message>
    <message>
        <source>_August</source>
        <translation>اوت</translation>
    </message>
    <message>
        <source>_September</source>
        <translation>سپتامبر</translation>
    </message>
    <message>
        <source>_October</source>
        <translation>اکتبر</translation>
    </message>
    <message>
        <source>_November</source>
        <translation>نوامبر</translation>
    </message>
    <message>
        <source>_December</source>
        <translation>دسامبر</translation>
    </message>
    <message>
        <source>_Monday</source>
        <translation>دوشنبه</translation>
    </message>
    <message>
        <source>_Tuesday</source>
        <translation>سه‌شنبه</translation>
    </message>
    <message>
        <source>_Wednesday</source>
        <translation>چهارشنبه</translation>
    </message>
    <message>
        <source>_Thursday</source>
        <translation>پنجشنبه</translation>
    </message>
    <message>
        <source>_Friday</source>
        <translation>جمعه</translation>
    </message>
    <message>
        <source>_Saturday</source>
        <translation>شنبه</translation>
    </message>
    <message>
        <source>_Sunday</source>
        <translation>یکشنبه</translation>
    </message>
    <message>
        <source>_Yesterday</source>
        <translation>دیروز</translation>
    </message>
    <message>
        <source>_LastObservation</source>
        <translation>آخرین بازدید:</translation>
    </message>
    <message>
        <source>_Minute</source>
        <translation>دقیقه</translation>
    </message>
    <message>
        <source>_Hour</source>
        <translation>ساعت</translation>
    </message>
    <message>
        <source>_Ago</source>
        <translation>پیش</translation>
    </message>
    <message>
        <source>_OnLine</source>
        <translation>آنلاین</translation>
    </message>
    <message>
        <source>_JustNow</source>
        <translation>لحظاتی پیش</translation>
    </message>
</context>
<context>
    <name>CustomTextEdit</name>
    <message>
        <source>_undoAction</source>
        <translation>واگرد</translation>
    </message>
    <message>
        <source>_redoAction</source>
        <translation>ازنو</translation>
    </message>
    <message>
        <source>_cutAction</source>
        <translation>برش</translation>
    </message>
    <message>
        <source>_copyAction</source>
        <translation>رونوشت</translation>
    </message>
    <message>
        <source>_pasteAction</source>
        <translation>چسباندن</translation>
    </message>
    <message>
        <source>_deleteAction</source>
        <translation>حذف</translation>
    </message>
    <message>
        <source>_selectAllAction</source>
        <translation>انتخاب همه</translation>
    </message>
</context>
<context>
    <name>MessageEditingWidget</name>
    <message>
        <source>compose message...</source>
        <translation>نوشتن پیام</translation>
    </message>
    <message>
        <source>_noMicMessage</source>
        <translation>لطفا میکروفون را وصل کنید و دوباره تلاش کنید</translation>
    </message>
</context>
<context>
    <name>ReplyMessageOutLine</name>
    <message>
        <source>_quotedMessageUnknown</source>
        <translation>پیام اصلی</translation>
    </message>
</context>
<context>
    <name>RecordWidget</name>
    <message>
        <source>_releaseOutToCancelRecord</source>
        <translation>برای لغو، بیرون از کادر رها کنید</translation>
    </message>
</context>
<context>
    <name>LoadingSign</name>
    <message>
        <source>_loading</source>
        <translation>در حال بارگذاری ...</translation>
    </message>
</context>
<context>
    <name>ConversationTab</name>
    <message>
        <source>_conversationNotFound</source>
        <translation>موردی یافت نشد</translation>
    </message>
    <message>
        <source>_IsNotPossibleForwardMsg</source>
        <translation>امکان  بازارسال پیام به این گفتگو وجود ندارد</translation>
    </message>
</context>
<context>
    <name>ChooseRecipientWidget</name>
    <message>
        <source>_ChooseRecipient</source>
        <translation>لطفا گیرنده پیام را انتخاب کنید</translation>
    </message>
</context>
<context>
    <name>NightModeWidget</name>
    <message>
        <source>_NightMode</source>
        <translation>حالت شب</translation>
    </message>
    <message>
        <source>_ThemeLoadingPleaseWait</source>
        <translation>در حال بارگذاری قالب کاربری. لطفا چند لحظه منتظر بمانید</translation>
    </message>
</context>
<context>
    <name>ConnectionStatusWidget</name>
    <message>
        <source>_loading</source>
        <translation>در حال بارگذاری ...</translation>
    </message>
    <message>
        <source>_disconnected</source>
        <translation>قطع ارتباط</translation>
    </message>
    <message>
        <source>_connecting</source>
        <translation>در حال اتصال ...</translation>
    </message>
    <message>
        <source>_connected</source>
        <translation>متصل</translation>
    </message>
</context>
<context>
    <name>ContentPanel</name>
    <message>
        <source>_PleaseSelectAChat</source>
        <translation>برای شروع گفتگو یک چت را انتخاب کنید</translation>
    </message>
</context>
<context>
    <name>MessengerMainWindow</name>
    <message>
        <source>New Channel</source>
        <translation>کانال جدید</translation>
    </message>
    <message>
        <source>New Group</source>
        <translation>گروه جدید</translation>
    </message>
    <message>
        <source>_contactList</source>
        <translation>مخاطبین</translation>
    </message>
    <message>
        <source>StickerShop</source>
        <translation>فروشگاه استیکر</translation>
    </message>
    <message>
        <source>_Support</source>
        <translation>پشتیبانی</translation>
    </message>
    <message>
        <source>_settings</source>
        <translation>تنظیمات</translation>
    </message>
    <message>
        <source>_logout</source>
        <translation>خروج</translation>
    </message>
    <message>
        <source>_Show</source>
        <translation>نمایش</translation>
    </message>
    <message>
        <source>_Exit</source>
        <translation>خروج</translation>
    </message>
    <message>
        <source>_LogoutMessage</source>
        <translation>آیا می‌خواهید از حساب خود خارج شوید؟</translation>
    </message>
    <message>
        <source>_removeStickerPackageId</source>
        <translation>آیا می‌خواهید این بسته استیکر را حذف کنید؟</translation>
    </message>
    <message>
        <source>_UserIsDeactive</source>
        <translation>حساب کاربری شما غیرفعال شده است.</translation>
    </message>
</context>
<context>
    <name>SideMenu</name>
    <message>
        <source>_UpdateAvailable</source>
        <translation>نسخه جدید موجود است</translation>
    </message>
    <message>
        <source>_AppVersion</source>
        <translation>نسخه</translation>
    </message>
</context>
<context>
    <name>PhotoGalleryWidget</name>
    <message>
        <source>_LoadingBackgroundPhotos</source>
        <translation>در حال بارگذاری تصاویر</translation>
    </message>
    <message>
        <source>_Close</source>
        <translation>بستن</translation>
    </message>
</context>
<context>
    <name>PopUpWarning</name>
    <message>
        <source>_YesString</source>
        <translation>بلی</translation>
    </message>
    <message>
        <source>_NoString</source>
        <translation>خیر</translation>
    </message>
    <message>
        <source>_ContinueString</source>
        <translation>ادامه</translation>
    </message>
    <message>
        <source>OKString</source>
        <translation>باشه</translation>
    </message>
</context>
<context>
    <name>SearchBar</name>
    <message>
        <source>SearchBarHintText</source>
        <translation>جستجو</translation>
    </message>
</context>
<context>
    <name>ThemeHandler</name>
    <message>
        <source>_ThemeLoadingPleaseWait</source>
        <translation>در حال بارگذاری قالب کاربری. لطفا چند لحظه منتظر بمانید</translation>
    </message>
    <message>
        <source>_ThemeNotValid</source>
        <translation>فایل قالب کاربری معتبر نمی‌باشد.</translation>
    </message>
</context>
<context>
    <name>ToastMessage</name>
    <message>
        <source>_noAudioDevice</source>
        <translation>دستگاه پخش صدا پیدا نشد؛ بدون صدا پخش می‌شود</translation>
    </message>
    <message>
        <source>_alreadyVoted</source>
        <translation>رأی شما قبلاً ثبت شده است</translation>
    </message>
    <message>
        <source>_voteSubmitted</source>
        <translation>رأی شما ثبت شد</translation>
    </message>
    <message>
        <source>_resultDisabled</source>
        <translation>مشاهده نتایج غیرفعال می‌باشد</translation>
    </message>
    <message>
        <source>_pollNotFound</source>
        <translation>نظرسنجی غیرفعال می‌باشد</translation>
    </message>
    <message>
        <source>_pollDisabled</source>
        <translation>نظرسنجی غیرفعال است و اجازه درج رای جدید وجود ندارد</translation>
    </message>
    <message>
        <source>_invalidPollData</source>
        <translation>داده نظرسنجی غیرمجاز</translation>
    </message>
    <message>
        <source>_notAllowedToVote</source>
        <translation>شما اجاره ثبت رای ندارید</translation>
    </message>
    <message>
        <source>_invalidVoteData</source>
        <translation>داده رای غیر مجاز</translation>
    </message>
    <message>
        <source>_uploadInternalError</source>
        <translation>خطای داخلی در بارگذاری</translation>
    </message>
    <message>
        <source>_uploadNetworkError</source>
        <translation>خطای شبکه در بارگذاری</translation>
    </message>
    <message>
        <source>_uploadFailed</source>
        <translation>بارگذاری ناموفق</translation>
    </message>
    <message>
        <source>_uploadFileTooLarge</source>
        <translation>حجم فایل بیش از حد مجاز است</translation>
    </message>
    <message>
        <source>_uploadFileTypeNotSupported</source>
        <translation>پسوند فایل غیر مجاز است</translation>
    </message>
    <message>
        <source>_uploadHashingStarted</source>
        <translation>در حال آماده‌سازی فایل...</translation>
    </message>
    <message>
        <source>_uploadZeroSizedFile</source>
        <translation>فایل نامعتبر است</translation>
    </message>
    <message>
        <source>_uploadVideoFileInfoFailed</source>
        <translation>خطا در باز کردن فایل ویدئویی</translation>
    </message>
    <message>
        <source>_uploadVideoThumbnailGenerationFailed</source>
        <translation>خطا در دریافت اطلاعات فایل ویدئویی</translation>
    </message>
    <message>
        <source>_uploadingAvatarFailed</source>
        <translation>خطا در بارگذاری فایل</translation>
    </message>
    <message>
        <source>_LookupFoundNothing</source>
        <translation>چیزی با این نشانی پیدا نشد</translation>
    </message>
    <message>
        <source>_InvalidChannelLink</source>
        <translation>این لینک نامعتبر است</translation>
    </message>
    <message>
        <source>_RefusedConversationList</source>
        <translation>فهرست گفتگوهایی که سرور فرستاد برای بارگذاری بیش از حد بزرگ است</translation>
    </message>
    <message>
        <source>_RefusedContactList</source>
        <translation>فهرست مخاطبانی که سرور فرستاد برای بارگذاری بیش از حد بزرگ است</translation>
    </message>
    <message>
        <source>_RefusedGroupsAndChannels</source>
        <translation>فهرست گروه‌ها و کانال‌هایی که سرور فرستاد برای بارگذاری بیش از حد بزرگ است</translation>
    </message>
    <message>
        <source>_RefusedGroupMembers</source>
        <translation>فهرست اعضای گروه که سرور فرستاد برای بارگذاری بیش از حد بزرگ است</translation>
    </message>
    <message>
        <source>_ChannelLinkAlreadyExist</source>
        <translation>این لینک قبلا استفاده شده است</translation>
    </message>
    <message>
        <source>Unknown Security Error</source>
        <translation>خطای امنیتی نامشخص</translation>
    </message>
    <message>
        <source>IP Blocked</source>
        <translation>به دلیل ارسال درخواست‌های غیرمجاز در بازه‌ی زمانی کوتاه از شبکه شما، به مدت ۱۵ دقیقه امکان پذیرش درخواست جدید وجود ندارد.</translation>
    </message>
    <message>
        <source>Not Authorized</source>
        <translation>احراز هویت ناموفق</translation>
    </message>
    <message>
        <source>Invalid Platform</source>
        <translation>سکو غیر مجاز</translation>
    </message>
    <message>
        <source>Invalid Client Version</source>
        <translation>نسخه کلاینت غیرمجاز (بهروزرسانی کنید)</translation>
    </message>
    <message>
        <source>Invalid Request Identifier</source>
        <translation>شماره درخواست غیر مجاز</translation>
    </message>
    <message>
        <source>Invalid Authentication Data</source>
        <translation>اطلاعات احراز هویت نامعتبر</translation>
    </message>
    <message>
        <source>Wrong Hash Method</source>
        <translation>استفاده از متد درهمسازی اشتباه</translation>
    </message>
    <message>
        <source>Wrong Encryption Method</source>
        <translation>استفاده از متد رمزنگاری اشتباه</translation>
    </message>
    <message>
        <source>Wrong Protocol</source>
        <translation>استفاده از پروتکل اشتباه </translation>
    </message>
    <message>
        <source>Invalid Phone Number</source>
        <translation>شماره همراه غیر مجاز </translation>
    </message>
    <message>
        <source>Too Many Request</source>
        <translation>درخواستهای داده شده بیش از حد مجاز است</translation>
    </message>
    <message>
        <source>Invalid File Extension</source>
        <translation>پسوند فایل غیر مجاز است</translation>
    </message>
    <message>
        <source>File Too Large</source>
        <translation>حجم فایل ارسالی غیر مجاز است</translation>
    </message>
    <message>
        <source>Invalid Thumbnail File Extension</source>
        <translation>پسوند فایل تصویر پیش‌نمایش غیر مجاز است</translation>
    </message>
    <message>
        <source>Thumbnail File Too Large</source>
        <translation>حجم فایل تصویر پیش‌نمایش ارسالی غیر مجاز است</translation>
    </message>
</context>
<context>
    <name>ForceUpdateError</name>
    <message>
        <source>_ForceUpdateMessage</source>
        <translation>نسخه شما نیاز به به‌روزرسانی دارد </translation>
    </message>
    <message>
        <source>_DownloadNewVersion</source>
        <translation>دریافت نسخه جدید</translation>
    </message>
</context>
<context>
    <name>UpdateApp</name>
    <message>
        <source>_AppVersion</source>
        <translation>تغییرات نسخه </translation>
    </message>
    <message>
        <source>_ok</source>
        <translation>تأیید</translation>
    </message>
</context>
<context>
    <name>UpdateAvailable</name>
    <message>
        <source>_update</source>
        <translation>به‌روزرسانی</translation>
    </message>
</context>
<context>
    <name>UpdateProgress</name>
    <message>
        <source>_DownloadStart</source>
        <translation>شروع به دریافت فایل به‌روزرسانی</translation>
    </message>
    <message>
        <source>_Downloading</source>
        <translation>در حال دریافت فایل</translation>
    </message>
    <message>
        <source>_DownloadFinished</source>
        <translation>اتمام دریافت فایل</translation>
    </message>
    <message>
        <source>_DownloadCancelled</source>
        <translation>دریافت فایل لغو شد</translation>
    </message>
    <message>
        <source>_Extracting</source>
        <translation>آماده‌سازی برای به‌روزرسانی</translation>
    </message>
    <message>
        <source>_UpdateError</source>
        <translation>خطا در به‌روزرسانی</translation>
    </message>
</context>
<context>
    <name>UpdatingPleaseWaitWidget</name>
    <message>
        <source>_status</source>
        <translation>در حال به‌روزرسانی...</translation>
    </message>
    <message>
        <source>_plzWait</source>
        <translation>لطفا تا پایان به‌روزرسانی منتظر بمانید</translation>
    </message>
</context>
<context>
    <name>Intro</name>
    <message>
        <source>_IntroButton</source>
        <translation>شروع کنید</translation>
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
        <translation>نسخه </translation>
    </message>
    <message>
        <source>_TermOfAgreement</source>
        <translation>&lt;a href=&quot;https://kelvaniplus.com/terms?fa&quot; style =&quot;text-decoration:none ;color:#527ea5&quot; &gt; •  قوانین و مقررات • تمامی حقوق برای کلوانی+ محفوظ است. &lt;/a&gt;</translation>
    </message>
    <message>
        <source>into_nextbutton</source>
        <translation>ادامه</translation>
    </message>
    <message>
        <source>_ErrorNetwork</source>
        <translation>عدم برقراری ارتباط</translation>
    </message>
</context>
<context>
    <name>EnterMobileNumber</name>
    <message>
        <source>_EnterMobileNumber</source>
        <translation>شماره تلفن همراه خود را وارد کنید.</translation>
    </message>
    <message>
        <source>_RegistrationInfo</source>
        <translation>به منظور تکمیل روند ثبت‌نام یک کد برای شما ارسال خواهد شد.</translation>
    </message>
    <message>
        <source>_WrongCountryCode</source>
        <translation>کد کشور نامعتبر</translation>
    </message>
    <message>
        <source>_ErrorMobileNumberNotValid</source>
        <translation>شماره تلفن معتبر نیست</translation>
    </message>
    <message>
        <source>_IpBlocked</source>
        <translation>به دلیل ارسال درخواست‌های غیرمجاز در بازه‌ی زمانی کوتاه از شبکه شما، به مدت ۱۵ دقیقه امکان پذیرش درخواست جدید وجود ندارد.</translation>
    </message>
    <message>
        <source>_ForceUpdateError</source>
        <translation>کلوانی+ دسکتاپ نیاز به به‌روزرسانی دارد .</translation>
    </message>
    <message>
        <source>_DownloadLink</source>
        <translation>&lt;a href=&quot;https://kelvaniplus.com/&quot; style =&quot;text-decoration:none ;color:#527ea5&quot; &gt; دریافت نسخه جدید &lt;/a&gt;</translation>
    </message>
    <message>
        <source>_TooManySMSRequest</source>
        <translation>درخواست پیامک بیش از حد مجاز</translation>
    </message>
    <message>
        <source>_InternalError</source>
        <translation>خطای داخلی ، </translation>
    </message>
    <message>
        <source>_ConnectionType</source>
        <translation>نوع اتصال</translation>
    </message>
    <message>
        <source>_Version</source>
        <translation>نسخه</translation>
    </message>
</context>
<context>
    <name>EnterActivationCode</name>
    <message>
        <source>ActivationCode</source>
        <translation>کد فعال‌سازی</translation>
    </message>
    <message>
        <source>EditMobileNumber</source>
        <translation>شماره اشتباه است؟ &lt;a href=&quot;https://kelvaniplus.com/&quot; style =&quot;text-decoration:none ;color:#527ea5&quot; &gt; مجدد وارد کنید &lt;/a&gt;</translation>
    </message>
    <message>
        <source>ResendActivationCode</source>
        <translation>ارسال مجدد کد فعال‌سازی</translation>
    </message>
    <message>
        <source>SendActivationCodebyIVR</source>
        <translation>دریافت کد از طریق تماس صوتی</translation>
    </message>
    <message>
        <source>_submit</source>
        <translation>تایید</translation>
    </message>
    <message>
        <source>_ErrorCodeInvalid</source>
        <translation>کد وارد شده اشتباه است</translation>
    </message>
    <message>
        <source>_TooManySMSRequest</source>
        <translation>درخواست ارسال بیش از حد مجاز</translation>
    </message>
    <message>
        <source>_VoiceCallComing</source>
        <translation>به‌زودی تماسی صوتی کد فعال‌سازی را برایتان می‌خواند.</translation>
    </message>
    <message>
        <source>_TooManyIVRRequest</source>
        <translation>درخواست تماس صوتی بیش از حد مجاز</translation>
    </message>
    <message>
        <source>_InternalError</source>
        <translation>خطای داخلی ، </translation>
    </message>
    <message>
        <source>_ConnectionType</source>
        <translation>نوع اتصال</translation>
    </message>
    <message>
        <source>_Version</source>
        <translation>نسخه</translation>
    </message>
</context>
<context>
    <name>ConnectionTypeWidget</name>
    <message>
        <source>_ConnectionType</source>
        <translation>نوع اتصال</translation>
    </message>
    <message>
        <source>_AutoProxy</source>
        <translation>انتخاب نوع اتصال خودکار</translation>
    </message>
    <message>
        <source>_HTTPProxy</source>
        <translation>استفاده از پراکسی HTTP</translation>
    </message>
    <message>
        <source>_Socks5Proxy</source>
        <translation>استفاده از پراکسی SOCKS5</translation>
    </message>
    <message>
        <source>_HostName</source>
        <translation>نام هاست</translation>
    </message>
    <message>
        <source>_Port</source>
        <translation>پورت</translation>
    </message>
    <message>
        <source>_Username</source>
        <translation>نام کاربری</translation>
    </message>
    <message>
        <source>_Password</source>
        <translation>کلمه عبور</translation>
    </message>
    <message>
        <source>_Save</source>
        <translation>ذخیره</translation>
    </message>
    <message>
        <source>_Cancel</source>
        <translation>انصراف</translation>
    </message>
</context>
<context>
    <name>ContactProfile</name>
    <message>
        <source>_SendMessage</source>
        <translation>ارسال پیام</translation>
    </message>
    <message>
        <source>_LastSeen...</source>
        <translation>آخرین بازدید : ...</translation>
    </message>
    <message>
        <source>_PhoneNumber</source>
        <translation>شماره تلفن</translation>
    </message>
    <message>
        <source>_UserID</source>
        <translation>شناسه کاربری</translation>
    </message>
    <message>
        <source>_Motto</source>
        <translation>شرح حال</translation>
    </message>
    <message>
        <source>_Media</source>
        <translation>رسانه</translation>
    </message>
    <message>
        <source>_PictureAndMovie</source>
        <translation>عکس و فیلم</translation>
    </message>
    <message>
        <source>_Voices</source>
        <translation>پیام‌های صوتی</translation>
    </message>
    <message>
        <source>_Linkes</source>
        <translation>پیوندها</translation>
    </message>
    <message>
        <source>_ReceivemuteCheckBox</source>
        <translation>اعلان‌ها</translation>
    </message>
    <message>
        <source>_DeleteChatHistory</source>
        <translation>پاک کردن تاریخچه گفتگو</translation>
    </message>
    <message>
        <source>_ReportAbuse</source>
        <translation>گزارش تخلف</translation>
    </message>
    <message>
        <source>_UserBlocking</source>
        <translation>مسدود کردن کاربر</translation>
    </message>
    <message>
        <source>_UserUnblocking</source>
        <translation>رفع مسدودی</translation>
    </message>
    <message>
        <source>_blockContact</source>
        <translation>مسدود کردن مخاطب</translation>
    </message>
    <message>
        <source>_removeContact</source>
        <translation>حذف مخاطب</translation>
    </message>
    <message>
        <source>_DeleteContact</source>
        <translation>حذف مخاطب</translation>
    </message>
    <message>
        <source>_DeleteContactList</source>
        <translation>حذف فهرست مخاطب</translation>
    </message>
    <message>
        <source>_editContact</source>
        <translation>ویرایش مخاطب</translation>
    </message>
    <message>
        <source>_you</source>
        <translation>شما</translation>
    </message>
    <message>
        <source>_BlockUserWarningMessage</source>
        <translation>آیا می‌خواهید کاربر را مسدود کنید؟</translation>
    </message>
    <message>
        <source>_UnblockUserWarningMessage</source>
        <translation>آیا می‌خواهید مسدودی کاربر را بردارید؟</translation>
    </message>
    <message>
        <source>_contactProfileDeleteContact</source>
        <translation>آیا می‌خواهید مخاطب را حذف کنید؟</translation>
    </message>
    <message>
        <source>_DeleteContactWarningMessage</source>
        <translation>آیا می‌خواهید این مخاطب را حذف کنید؟</translation>
    </message>
    <message>
        <source>_DeleteHistoryWarningMessage</source>
        <translation>آیا می‌خواهید تاریخچه گفتگو را پاک کنید؟</translation>
    </message>
    <message>
        <source>_DeleteContactListWarningMessage</source>
        <translation>آیا می‌خواهید تاریخچه گفتگو را حذف کنید؟</translation>
    </message>
</context>
<context>
    <name>ContactSelect</name>
    <message>
        <source>_SelectionMess</source>
        <translation>اضافه کردن اعضاء</translation>
    </message>
    <message>
        <source>_Invite</source>
        <translation>دعوت</translation>
    </message>
    <message>
        <source>_Ignore</source>
        <translation>لغو</translation>
    </message>
    <message>
        <source>_SearchContacts</source>
        <translation>جستجوی مخاطبین</translation>
    </message>
    <message>
        <source>_notFound</source>
        <translation>موردی یافت نشد</translation>
    </message>
</context>
<context>
    <name>ContactTabWidget</name>
    <message>
        <source>_Contacts</source>
        <translation>مخاطبین</translation>
    </message>
    <message>
        <source>_Close</source>
        <translation>بستن</translation>
    </message>
</context>
<context>
    <name>UserProfile</name>
    <message>
        <source>_UserName</source>
        <translation>نام کاربری</translation>
    </message>
    <message>
        <source>_Motto</source>
        <translation>شرح حال</translation>
    </message>
    <message>
        <source>_UserID</source>
        <translation>شناسه کاربری</translation>
    </message>
    <message>
        <source>_Abort</source>
        <translation>انصراف</translation>
    </message>
    <message>
        <source>_Submit</source>
        <translation>ثبت</translation>
    </message>
    <message>
        <source>_EnterUserName</source>
        <translation>لطفا نام کاربری را وارد نمایید</translation>
    </message>
    <message>
        <source>_NetWorkError</source>
        <translation>ارتباط برقرار نشد</translation>
    </message>
</context>
<context>
    <name>PollWidget</name>
    <message>
        <source>_vote</source>
        <translation>رأی</translation>
    </message>
    <message>
        <source>_showResults</source>
        <translation>نتایج</translation>
    </message>
    <message>
        <source>_unsupportedMessageType</source>
        <translation>این نوع پیام پشتیبانی نمی‌شود</translation>
    </message>
    <message>
        <source>_noOptionSelected</source>
        <translation>گزینه‌ای انتخاب نشده است</translation>
    </message>
</context>
<context>
    <name>PollResultWidget</name>
    <message>
        <source>_PollResult</source>
        <translation>نتیجه نظرسنجی</translation>
    </message>
    <message>
        <source>_NumberOfMemberParticipateInPoll</source>
        <translation>تعداد شرکت‌کنندگان در نظرسنجی : </translation>
    </message>
    <message numerus="yes">
        <source>_People</source>
        <translation>
            <numerusform> نفر</numerusform>
        </translation>
    </message>
    <message>
        <source>_Submit</source>
        <translation>تأیید</translation>
    </message>
</context>
<context>
    <name>PollOptionViewer</name>
    <message numerus="yes">
        <source>_Person</source>
        <translation>
            <numerusform> نفر</numerusform>
        </translation>
    </message>
    <message>
        <source>_PercentageSigne</source>
        <translation>٪</translation>
    </message>
</context>
<context>
    <name>CreatePollWidget</name>
    <message>
        <source>_CreatePoll</source>
        <translation>ایجاد نظرسنجی</translation>
    </message>
    <message>
        <source>_PollQuestion</source>
        <translation>سؤال نظرسنجی</translation>
    </message>
    <message>
        <source>_Options</source>
        <translation>گزینه‌ها</translation>
    </message>
    <message>
        <source>_AddAnOption</source>
        <translation>یک گزینه به نظرسنجی اضافه کنید!</translation>
    </message>
    <message>
        <source>_AddOption</source>
        <translation>افزودن گزینه</translation>
    </message>
    <message>
        <source>_MultipleChoicesSimultaneously</source>
        <translation>چند انتخابی</translation>
    </message>
    <message>
        <source>_PossibilityToViewResults</source>
        <translation>مشاهده نتیجه</translation>
    </message>
    <message>
        <source>_Create</source>
        <translation>ایجاد</translation>
    </message>
    <message>
        <source>_Cancel</source>
        <translation>انصراف</translation>
    </message>
</context>
<context>
    <name>ContactTab</name>
    <message>
        <source>No contact find.</source>
        <translation>مخاطبی یافت نشد</translation>
    </message>
</context>
<context>
    <name>AddNewContact</name>
    <message>
        <source>_AddNewContact</source>
        <translation>افزودن مخاطب جدید</translation>
    </message>
    <message>
        <source>_Name</source>
        <translation>نام</translation>
    </message>
    <message>
        <source>_Family</source>
        <translation>نام خانوادگی</translation>
    </message>
    <message>
        <source>_EnterMobileNumber</source>
        <translation>شماره تلفن</translation>
    </message>
    <message>
        <source>_Create</source>
        <translation>ثبت</translation>
    </message>
    <message>
        <source>_Ignor</source>
        <translation>انصراف</translation>
    </message>
    <message>
        <source>_EnterName</source>
        <translation>نام مخاطب را وارد نمایید</translation>
    </message>
</context>
<context>
    <name>EditContact</name>
    <message>
        <source>_editContactTitle</source>
        <translation>ویرایش مخاطب</translation>
    </message>
    <message>
        <source>_name</source>
        <translation>نام</translation>
    </message>
    <message>
        <source>_family</source>
        <translation>نام خانوادگی</translation>
    </message>
    <message>
        <source>_save</source>
        <translation>ذخیره</translation>
    </message>
    <message>
        <source>_cancel</source>
        <translation>انصراف</translation>
    </message>
</context>
<context>
    <name>MessageUtility</name>
    <message>
        <source>_Sticker</source>
        <translation>استیکر</translation>
    </message>
    <message>
        <source>_MsgFileType_Image</source>
        <translation>عکس</translation>
    </message>
    <message>
        <source>_MsgFileType_Video</source>
        <translation>ویدئو</translation>
    </message>
    <message>
        <source>_MsgFileType_Gif</source>
        <translation>گیف</translation>
    </message>
    <message>
        <source>_MsgFileType_PushToTalk</source>
        <translation>پیام صوتی</translation>
    </message>
    <message>
        <source>_MsgFileType_Other</source>
        <translation>فایل</translation>
    </message>
    <message>
        <source>_Location</source>
        <translation>موقعیت مکانی</translation>
    </message>
    <message>
        <source>_MsgMinorType_Poll</source>
        <translation>نظرسنجی</translation>
    </message>
    <message>
        <source>_MsgMinorType_Call</source>
        <translation>تماس</translation>
    </message>
</context>
<context>
    <name>EditMessageWidget</name>
    <message>
        <source>_EditMessage</source>
        <translation>ویرایش پیام</translation>
    </message>
</context>
<context>
    <name>ForwardMessageWidget</name>
    <message>
        <source>_ForwardMessage</source>
        <translation>بازارسال</translation>
    </message>
    <message>
        <source>_forwardedMessage</source>
        <translation>پیام</translation>
    </message>
</context>
<context>
    <name>CaptionBox</name>
    <message>
        <source>_caption</source>
        <translation>توضیحات</translation>
    </message>
</context>
<context>
    <name>FilesSenderWidget</name>
    <message>
        <source>Send</source>
        <translation>ارسال</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>انصراف</translation>
    </message>
</context>
<context>
    <name>ChannelSuggestionBoard</name>
    <message>
        <source>_SeeAll</source>
        <translation>مشاهده همه</translation>
    </message>
</context>
<context>
    <name>CategoryPageWidget</name>
    <message>
        <source>_MarketGoBack</source>
        <translation>بازگشت</translation>
    </message>
</context>
<context>
    <name>MarketWidget</name>
    <message>
        <source>_goToDefaultLanding</source>
        <translation>صفحه اصلی بازار</translation>
    </message>
</context>
<context>
    <name>EmojiButtonsPanel</name>
    <message>
        <source>recent</source>
        <translation>اخیر</translation>
    </message>
    <message>
        <source>people</source>
        <translation>افراد</translation>
    </message>
    <message>
        <source>nature</source>
        <translation>طبیعت</translation>
    </message>
    <message>
        <source>food</source>
        <translation>غذا</translation>
    </message>
    <message>
        <source>activities</source>
        <translation>فعالیت‌ها</translation>
    </message>
    <message>
        <source>travel</source>
        <translation>سفر</translation>
    </message>
    <message>
        <source>objects</source>
        <translation>اشیا</translation>
    </message>
    <message>
        <source>symbols</source>
        <translation>نمادها</translation>
    </message>
</context>
<context>
    <name>StickerEmojiPopUpHeader</name>
    <message>
        <source>_emojis</source>
        <translation>ایموجی‌ها</translation>
    </message>
    <message>
        <source>_stickers</source>
        <translation>استیکرها</translation>
    </message>
</context>
<context>
    <name>StickersWidget</name>
    <message>
        <source>_noStickersFound</source>
        <translation>استیکری یافت نشد</translation>
    </message>
    <message>
        <source>_StickerMarket</source>
        <translation>فروشگاه استیکر</translation>
    </message>
</context>
<context>
    <name>ProgressCircle</name>
    <message>
        <source>_downloadStalled</source>
        <translation>دریافت متوقف ماند</translation>
    </message>
</context>
<context>
    <name>OtherFileWidget</name>
    <message>
        <source>_location</source>
        <translation>موقعیت مکانی</translation>
    </message>
    <message>
        <source>_ApplyTheme?</source>
        <translation>پوسته‌ی انتخاب‌شده اعمال شود؟</translation>
    </message>
</context>
<context>
    <name>EnterPassword</name>
    <message>
        <source>_EnterPassword</source>
        <translation>لطفا رمز ورود را وارد نمایید</translation>
    </message>
    <message>
        <source>_Enter</source>
        <translation>ورود</translation>
    </message>
    <message>
        <source>_LogoutAccount</source>
        <translation>خروج از حساب کاریری</translation>
    </message>
    <message>
        <source>_InvalidPassword</source>
        <translation>رمز وارد شده اشتباه است</translation>
    </message>
    <message>
        <source>_TryAgainLater</source>
        <translation>تلاش نادرست بیش از حد: %1 ثانیه صبر کنید و دوباره تلاش کنید</translation>
    </message>
</context>
<context>
    <name>WindowsNotification</name>
    <message>
        <source>_sticker</source>
        <translation>استیکر</translation>
    </message>
    <message>
        <source>_image</source>
        <translation>عکس</translation>
    </message>
    <message>
        <source>_video</source>
        <translation>ویدئو</translation>
    </message>
    <message>
        <source>_gif</source>
        <translation>گیف</translation>
    </message>
    <message>
        <source>_pushToTalk</source>
        <translation>پیام صوتی</translation>
    </message>
    <message>
        <source>_otherFile</source>
        <translation>فایل</translation>
    </message>
    <message>
        <source>_location</source>
        <translation>موقعیت جغرافیایی</translation>
    </message>
    <message>
        <source>_poll</source>
        <translation>نظرسنجی</translation>
    </message>
    <message>
        <source>_youHaveBeenAddedToGroup</source>
        <translation>شما به گروه اضافه شدید</translation>
    </message>
    <message>
        <source>_youHaveBeenAddedToChannel</source>
        <translation>شما به کانال اضافه شدید</translation>
    </message>
</context>
<context>
    <name>DeleteMessage</name>
    <message>
        <source>_Delete</source>
        <translation>تایید</translation>
    </message>
    <message>
        <source>_Cancel</source>
        <translation>انصراف</translation>
    </message>
    <message>
        <source>_DeleteWarning1 </source>
        <translation>آیا تمایل به حذف</translation>
    </message>
    <message numerus="yes">
        <source> _DeleteWarning2</source>
        <translation>
            <numerusform>پیام انتخاب شده دارید؟</numerusform>
        </translation>
    </message>
    <message>
        <source>_deleteFor</source>
        <translation>حذف برای</translation>
    </message>
    <message>
        <source>_deleteForAll</source>
        <translation>حذف برای همه</translation>
    </message>
</context>
<context>
    <name>ChatWindow</name>
    <message>
        <source>_deselectMessageAction</source>
        <translation>لغو انتخاب</translation>
    </message>
    <message>
        <source>_deleteSelectedMessagesAction</source>
        <translation>حذف پیام‌های انتخاب شده</translation>
    </message>
    <message>
        <source>_forwardSelectedMessagesAction</source>
        <translation>بازارسال پیام‌های انتخاب شده</translation>
    </message>
    <message>
        <source>_removeGroup</source>
        <translation>حذف گروه</translation>
    </message>
    <message>
        <source>_selectFiles</source>
        <translation>انتخاب فایل</translation>
    </message>
    <message>
        <source>_allFilesFilter</source>
        <translation>همه‌ی فایل‌ها (*)</translation>
    </message>
    <message>
        <source>_EditActionNotAllowed</source>
        <translation>مجاز به این کار نیستید</translation>
    </message>
    <message>
        <source>Mute</source>
        <translation>عدم دریافت نوتیفیکیشن</translation>
    </message>
    <message>
        <source>Unmute</source>
        <translation>دریافت نوتیفیکیشن</translation>
    </message>
    <message>
        <source>_DeleteHistoryWarningMessage</source>
        <translation>آیا می‌خواهید سابقه گفتگوها حذف شود؟</translation>
    </message>
</context>
<context>
    <name>ForwardStateMessage</name>
    <message>
        <source>_ChoseChatRecipient</source>
        <translation>گیرنده پیام را انتخاب نمایید</translation>
    </message>
</context>
<context>
    <name>CreateChannel</name>
    <message>
        <source>_Error: this ID has already been registered</source>
        <translation>خطا: این شناسه قبلا ثبت شده است</translation>
    </message>
    <message>
        <source>_CreateChannel</source>
        <translation>ایجاد کانال</translation>
    </message>
    <message>
        <source>_ChannelInformation</source>
        <translation>اطلاعات کانال</translation>
    </message>
    <message>
        <source>_ChannelNameContain</source>
        <translation>نام کانال</translation>
    </message>
    <message>
        <source>_ChannelMottoContain</source>
        <translation>توضیحات کانال</translation>
    </message>
    <message>
        <source>_ChannelIDContain</source>
        <translation>شناسه کانال</translation>
    </message>
    <message>
        <source>_ReplyAllowed</source>
        <translation>امکان پاسخ برای دنبال‌کنندگان</translation>
    </message>
    <message>
        <source>_Next</source>
        <translation>بعدی</translation>
    </message>
    <message>
        <source>_Ignore</source>
        <translation>انصراف</translation>
    </message>
    <message>
        <source>_Create</source>
        <translation>ایجاد</translation>
    </message>
    <message>
        <source>_Back</source>
        <translation>بازگشت</translation>
    </message>
    <message>
        <source>_Erorr: this ID is invalid</source>
        <translation>شناسه نامعتبر است</translation>
    </message>
    <message>
        <source>_Error: channel ID should not be less than 6 character</source>
        <translation>شناسه کانال نباید کمتر از ۶ نویسه باشد</translation>
    </message>
</context>
<context>
    <name>AvatarDownloader</name>
    <message>
        <source>_you</source>
        <translation>شما</translation>
    </message>
</context>
<context>
    <name>ChatWidget</name>
    <message>
        <source>_image</source>
        <translation>عکس</translation>
    </message>
    <message>
        <source>_sticker</source>
        <translation>استیکر</translation>
    </message>
    <message>
        <source>_draftMessage</source>
        <translation>پیش‌نویس:</translation>
    </message>
    <message>
        <source>_you</source>
        <translation>شما</translation>
    </message>
    <message>
        <source>_video</source>
        <translation>ویدئو</translation>
    </message>
    <message>
        <source>_gif</source>
        <translation>گیف</translation>
    </message>
    <message>
        <source>_pushToTalk</source>
        <translation>پیام صوتی</translation>
    </message>
    <message>
        <source>_file</source>
        <translation>فایل</translation>
    </message>
    <message>
        <source>_location</source>
        <translation>موقعیت جغرافیایی</translation>
    </message>
    <message>
        <source>_poll</source>
        <translation>نظرسنجی</translation>
    </message>
    <message>
        <source>_outgoingCall</source>
        <translation>تماس خروجی</translation>
    </message>
    <message>
        <source>_outgoingCall0</source>
        <translation>تماس خروجی</translation>
    </message>
    <message>
        <source>_incommingCall</source>
        <translation>تماس ورودی</translation>
    </message>
    <message>
        <source>_missedCall</source>
        <translation>تماس از دست رفته</translation>
    </message>
    <message>
        <source>_ViewUserInfo</source>
        <translation>نمایش اطلاعات کاربر</translation>
    </message>
    <message>
        <source>_ViewGroupInfo</source>
        <translation>دیدن اطلاعات گروه</translation>
    </message>
    <message>
        <source>_ViewChannelInfo</source>
        <translation>دیدن اطلاعات کانال</translation>
    </message>
    <message>
        <source>_Unpin</source>
        <translation>حذف سنجاق</translation>
    </message>
    <message>
        <source>_PinToTop</source>
        <translation>سنجاق کردن</translation>
    </message>
</context>
<context>
    <name>ChatWindowTitle</name>
    <message>
        <source>_is typing</source>
        <translation>در حال نوشتن</translation>
    </message>
    <message>
        <source>_ViewInWeb</source>
        <translation>مشاهده در وب</translation>
    </message>
    <message>
        <source>_cancel</source>
        <translation>انصراف</translation>
    </message>
    <message>
        <source>_you</source>
        <translation>شما</translation>
    </message>
    <message numerus="yes">
        <source>_members</source>
        <translation>
            <numerusform>عضو</numerusform>
        </translation>
    </message>
    <message>
        <source>_LastSeen...</source>
        <translation>آخرین بازدید: ...</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>بازارسال</translation>
    </message>
    <message numerus="yes">
        <source>Message</source>
        <translation>
            <numerusform>پیام</numerusform>
        </translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>حذف</translation>
    </message>
</context>
<context>
    <name>BlockedNotification</name>
    <message>
        <source>_userIsBlocked</source>
        <translation>کاربر مسدود شده است.</translation>
    </message>
    <message>
        <source>_unblockUser</source>
        <translation>رفع مسدودسازی</translation>
    </message>
    <message>
        <source>_unblockUserWarning</source>
        <translation>آیا مایل به رفع مسدودسازی هستید؟</translation>
    </message>
</context>
<context>
    <name>CreateGroup</name>
    <message>
        <source>_CreateGroup</source>
        <translation>ایجاد گروه</translation>
    </message>
    <message>
        <source>_GroupInformation</source>
        <translation>اطلاعات گروه</translation>
    </message>
    <message>
        <source>_EnterGroupName</source>
        <translation>نام گروه را وارد کنید</translation>
    </message>
    <message>
        <source>_GroupMotto</source>
        <translation>شعار گروه</translation>
    </message>
    <message>
        <source>_Next</source>
        <translation>بعدی</translation>
    </message>
    <message>
        <source>_Ignore</source>
        <translation>انصراف</translation>
    </message>
    <message>
        <source>_Create</source>
        <translation>ایجاد</translation>
    </message>
    <message>
        <source>_Back</source>
        <translation>بازگشت</translation>
    </message>
</context>
<context>
    <name>EditChannel</name>
    <message>
        <source>_EditChannel</source>
        <translation>ویرایش کانال</translation>
    </message>
    <message>
        <source>_ChannelNameContain</source>
        <translation>نام کانال</translation>
    </message>
    <message>
        <source>_ChannelMottoContain</source>
        <translation>توضیحات کانال</translation>
    </message>
    <message>
        <source>_ChannelIDContain</source>
        <translation>شناسه کانال</translation>
    </message>
    <message>
        <source>_ReplyAllowed</source>
        <translation>امکان پاسخ</translation>
    </message>
    <message>
        <source>_Submit</source>
        <translation>ثبت</translation>
    </message>
    <message>
        <source>_Ignore</source>
        <translation>انصراف</translation>
    </message>
    <message>
        <source>_Erorr: this link is invalid</source>
        <translation>لینک نامعتبر است</translation>
    </message>
    <message>
        <source>_Error: channel link should not be less than 6 character</source>
        <translation>لینک کانال نباید کمتر از ۶ نویسه باشد</translation>
    </message>
    <message>
        <source>_NetWorkError</source>
        <translation>خطای شبکه</translation>
    </message>
</context>
<context>
    <name>EditGroup</name>
    <message>
        <source>_EditGroup</source>
        <translation>ویرایش گروه</translation>
    </message>
    <message>
        <source>_GroupName</source>
        <translation>نام گروه</translation>
    </message>
    <message>
        <source>_GroupDescription</source>
        <translation>توضیحات گروه</translation>
    </message>
    <message>
        <source>_Submit</source>
        <translation>ثبت</translation>
    </message>
    <message>
        <source>_Ignor</source>
        <translation>انصراف</translation>
    </message>
    <message>
        <source>_EnterGroupNamePlease</source>
        <translation>لطفا نام گروه را وارد کنید</translation>
    </message>
    <message>
        <source>_NetWorkError</source>
        <translation>خطای شبکه</translation>
    </message>
</context>
<context>
    <name>PasswordPopup</name>
    <message>
        <source>_SetPassword</source>
        <translation> فعال‌سازی رمز ورود به برنامه</translation>
    </message>
    <message>
        <source>_ChagePassword</source>
        <translation>تغییر رمز ورود</translation>
    </message>
    <message>
        <source>_DisablePassword</source>
        <translation>غیرفعال کردن رمز عبور</translation>
    </message>
    <message>
        <source>_EnterPassword</source>
        <translation>رمز عبور</translation>
    </message>
    <message>
        <source>_ReenterPassword</source>
        <translation>تکرار رمز عبور</translation>
    </message>
    <message>
        <source>_EnterCurrentPassword</source>
        <translation>رمز عبور فعلی</translation>
    </message>
    <message>
        <source>_EnterNewPassword</source>
        <translation>رمز عبور جدید </translation>
    </message>
    <message>
        <source>_ReenterNewPassword</source>
        <translation>تکرار رمز عبور جدید</translation>
    </message>
    <message>
        <source>_SetPasswordDescription</source>
        <translation>با فعال‌سازی رمز ورود به برنامه آیکونی در بالا سمت چپ ظاهر می‌شود که با کلیک برروی آن صفحه وارد کردن رمز نمایش داده می‌شود که دسترسی به نرم‌افزار فقط با واردکردن رمز ورود امکان‌پذیر است</translation>
    </message>
    <message>
        <source>_note</source>
        <translation>توجه: درصورتی که رمز عبور خود را فراموش کنید نیاز به فعال‌سازی دوباره نرم‌افزار است</translation>
    </message>
    <message>
        <source>_active</source>
        <translation>فعال‌سازی</translation>
    </message>
    <message>
        <source>_change</source>
        <translation>تغییر</translation>
    </message>
    <message>
        <source>_claer</source>
        <translation>پاک کردن</translation>
    </message>
    <message>
        <source>_Back</source>
        <translation>بازگشت</translation>
    </message>
    <message>
        <source>_PasswordNotMatch</source>
        <translation>رمزهای وارد شده یکسان نیستند</translation>
    </message>
    <message>
        <source>_WrongPassword</source>
        <translation>رمز اشتباه است</translation>
    </message>
    <message>
        <source>_PasswordEmpty</source>
        <translation>رمز عبور نمی‌تواند خالی باشد</translation>
    </message>
    <message>
        <source>_PasswordNotSet</source>
        <translation>رمز ورود تنظیم نشد، دوباره تلاش کنید</translation>
    </message>
    <message>
        <source>_TryAgainLater</source>
        <translation>تلاش نادرست بیش از حد: %1 ثانیه صبر کنید و دوباره تلاش کنید</translation>
    </message>
</context>
<context>
    <name>ActiveSessionsWidget</name>
    <message>
        <source>_ActiveSessions</source>
        <translation>نشست‌های فعال</translation>
    </message>
    <message>
        <source>_Close</source>
        <translation>بستن</translation>
    </message>
</context>
<context>
    <name>SessionWidget</name>
    <message>
        <source>_CurrentSession</source>
        <translation>نشست فعلی</translation>
    </message>
</context>
<context>
    <name>ChatMessageWidget</name>
    <message>
        <source>_ReplyMessage</source>
        <translation>پاسخ به پیام</translation>
    </message>
    <message>
        <source>_EditMessage</source>
        <translation>ویرایش پیام</translation>
    </message>
    <message>
        <source>_CopySelectedText</source>
        <translation>کپی متن انتخاب شده</translation>
    </message>
    <message>
        <source>_CopyText</source>
        <translation>کپی متن</translation>
    </message>
    <message>
        <source>_Forward</source>
        <translation>ارسال به دیگران</translation>
    </message>
    <message>
        <source>_DeleteMsg</source>
        <translation>حذف پیام</translation>
    </message>
    <message>
        <source>_CancelSend</source>
        <translation>لغو ارسال</translation>
    </message>
    <message>
        <source>_openFileLocation</source>
        <translation>باز کردن محل فایل</translation>
    </message>
    <message>
        <source>_saveAs</source>
        <translation>ذخیره در</translation>
    </message>
    <message>
        <source>_resendMessage</source>
        <translation>ارسال مجدد پیام</translation>
    </message>
    <message>
        <source>_saveAsFailed</source>
        <translation>ذخیره فایل انجام نشد</translation>
    </message>
    <message>
        <source>_Edited</source>
        <translation>ویرایش شده</translation>
    </message>
    <message>
        <source>_outgoingCall</source>
        <translation>تماس خروجی، </translation>
    </message>
    <message>
        <source>_outgoingCall0</source>
        <translation>تماس خروجی</translation>
    </message>
    <message>
        <source>_incommingCall</source>
        <translation>تماس ورودی، </translation>
    </message>
    <message>
        <source>_missedCall</source>
        <translation>تماس از دست رفته</translation>
    </message>
    <message>
        <source>_showMore</source>
        <translation>نمایش بیشتر</translation>
    </message>
    <message>
        <source>_messageCut</source>
        <translation>بقیهٔ این پیام نگه داشته نشد: از %1 نویسه بلندتر بود.</translation>
    </message>
</context>
<context>
    <name>ForwardedFromWidget</name>
    <message>
        <source>_forwardedFrom</source>
        <translation>ارسالی از </translation>
    </message>
</context>
<context>
    <name>StickerMarketHeader</name>
    <message>
        <source>_stickerMarket</source>
        <translation>فروشگاه استیکر</translation>
    </message>
</context>
<context>
    <name>StickerMarketSectionButtons</name>
    <message>
        <source>_newStickers</source>
        <translation>استیکرهای جدید</translation>
    </message>
    <message>
        <source>_bestStickers</source>
        <translation>استیکرهای برتر</translation>
    </message>
</context>
<context>
    <name>StickerMarketStickerPackageItem</name>
    <message>
        <source>_free</source>
        <translation>رایگان</translation>
    </message>
</context>
<context>
    <name>StickerPackageInfoHeaderWidget</name>
    <message>
        <source>_free</source>
        <translation>رایگان</translation>
    </message>
    <message>
        <source>_madeBy</source>
        <translation>طراح</translation>
    </message>
</context>
<context>
    <name>StickerPackageInfoContentWidget</name>
    <message>
        <source>_areYouSure</source>
        <translation>آیا می‌خواهید این بسته استیکر را حذف کنید؟</translation>
    </message>
    <message>
        <source>_stickerPackageNotInstalled</source>
        <translation>بسته استیکر نصب نشد</translation>
    </message>
    <message>
        <source>_installPackage</source>
        <translation>نصب استیکرها</translation>
    </message>
    <message>
        <source>_cancelPackageDownload</source>
        <translation>لغو دانلود</translation>
    </message>
    <message>
        <source>_removePackage</source>
        <translation>حذف استیکرها</translation>
    </message>
</context>
<context>
    <name>LookupViewer</name>
    <message>
        <source>_Return</source>
        <translation>بازگشت</translation>
    </message>
    <message>
        <source>_SendMsg</source>
        <translation>ارسال پیام</translation>
    </message>
    <message>
        <source>_Preview</source>
        <translation>پیش‌نمایش</translation>
    </message>
    <message>
        <source>_Join</source>
        <translation>عضویت</translation>
    </message>
    <message numerus="yes">
        <source>_Members</source>
        <translation>
            <numerusform>عضو</numerusform>
        </translation>
    </message>
    <message>
        <source>_viewBot</source>
        <translation>مشاهده ربات</translation>
    </message>
    <message>
        <source>_cancel</source>
        <translation>انصراف</translation>
    </message>
</context>
<context>
    <name>GroupProfile</name>
    <message>
        <source>_EditGroup</source>
        <translation>ویرایش گروه</translation>
    </message>
    <message>
        <source>_GroupDescription</source>
        <translation>توضیحات گروه</translation>
    </message>
    <message>
        <source>_Media</source>
        <translation>رسانه</translation>
    </message>
    <message>
        <source>_PictureAndMovie</source>
        <translation>عکس و فیلم</translation>
    </message>
    <message>
        <source>_Voices</source>
        <translation>پیام‌های صوتی</translation>
    </message>
    <message>
        <source>_Linkes</source>
        <translation>لینک‌ها</translation>
    </message>
    <message>
        <source>_ReceivemuteCheckBox</source>
        <translation>اعلان‌ها</translation>
    </message>
    <message>
        <source>_GroupLink</source>
        <translation>لینک گروه</translation>
    </message>
    <message>
        <source>_DeleteLink</source>
        <translation>غیرفعال کردن لینک گروه</translation>
    </message>
    <message>
        <source>_CreateNewLink</source>
        <translation>ساختن لینک جدید</translation>
    </message>
    <message>
        <source>_DeleteChatHistory</source>
        <translation>پاک کردن تاریخچه گفتگو</translation>
    </message>
    <message>
        <source>_ReportAbuse</source>
        <translation>گزارش تخلف</translation>
    </message>
    <message>
        <source>_DeleteGroupList</source>
        <translation>خروج و حذف گروه</translation>
    </message>
    <message>
        <source>_GroupMembers</source>
        <translation>اعضای گروه</translation>
    </message>
    <message>
        <source>_AddManager</source>
        <translation>افزودن مدیر</translation>
    </message>
    <message numerus="yes">
        <source>_Member</source>
        <translation>
            <numerusform>عضو</numerusform>
        </translation>
    </message>
    <message>
        <source>_you</source>
        <translation>شما</translation>
    </message>
    <message>
        <source>_DeleteHistoryWarningMessage</source>
        <translation>آیا تاریخچه گفتگوی گروه پاک شود؟</translation>
    </message>
    <message>
        <source>_LeaveGroupWarningMessage</source>
        <translation>آیا از گروه خارج می‌شوید و آن را حذف می‌کنید؟</translation>
    </message>
</context>
<context>
    <name>GroupMembersWidget</name>
    <message>
        <source>_GroupMembers</source>
        <translation>اعضای گروه</translation>
    </message>
    <message>
        <source>_notFound</source>
        <translation>موردی یافت نشد</translation>
    </message>
    <message>
        <source>_you</source>
        <translation>شما</translation>
    </message>
    <message>
        <source>_AddContact</source>
        <translation>اضافه کردن عضو به گروه</translation>
    </message>
</context>
<context>
    <name>ChatMember</name>
    <message>
        <source>_Delete</source>
        <translation>حذف</translation>
    </message>
    <message>
        <source>_SeeProfile</source>
        <translation>نمایش مشخصات</translation>
    </message>
    <message>
        <source>_DeleteUserWarning</source>
        <translation>آیا کاربر مورد نظر حذف شود؟</translation>
    </message>
</context>
<context>
    <name>ChannelProfileAdmin</name>
    <message>
        <source>_AddMembers</source>
        <translation>اضافه کردن اعضا</translation>
    </message>
    <message>
        <source>_ChannelDescription</source>
        <translation>توضیحات کانال :</translation>
    </message>
    <message>
        <source>_ChannelURL</source>
        <translation>لینک کانال :</translation>
    </message>
    <message>
        <source>_Linkes</source>
        <translation>لینک‌ها</translation>
    </message>
    <message>
        <source>_ManageChannel</source>
        <translation>مدیریت کانال</translation>
    </message>
    <message>
        <source>_Media</source>
        <translation>رسانه‌ها</translation>
    </message>
    <message numerus="yes">
        <source>_MembersCount</source>
        <translation>
            <numerusform>نفر عضو</numerusform>
        </translation>
    </message>
    <message>
        <source>_Notices</source>
        <translation>اطلاع‌رسانی‌ها</translation>
    </message>
    <message>
        <source>_PictureAndMovie</source>
        <translation>عکس و فیلم</translation>
    </message>
    <message>
        <source>_SeeFollowers</source>
        <translation>مشاهده دنبال‌کنندگان</translation>
    </message>
    <message>
        <source>_Voices</source>
        <translation>فایل‌های صوتی</translation>
    </message>
</context>
<context>
    <name>ChannelMemberViewer</name>
    <message>
        <source>_ChannelFollowers</source>
        <translation>دنبال‌کنندگان کانال</translation>
    </message>
    <message>
        <source>_Confirm</source>
        <translation>تایید</translation>
    </message>
    <message>
        <source>_notFound</source>
        <translation>موردی یافت نشد</translation>
    </message>
    <message>
        <source>_LoadingFollowers</source>
        <translation>در حال دریافت دنبال‌کنندگان…</translation>
    </message>
    <message>
        <source>_NoFollowers</source>
        <translation>این کانال هنوز دنبال‌کننده‌ای ندارد.</translation>
    </message>
    <message>
        <source>_FollowersFailed</source>
        <translation>دنبال‌کنندگان دریافت نشدند.</translation>
    </message>
    <message>
        <source>_TryAgain</source>
        <translation>تلاش دوباره</translation>
    </message>
</context>
<context>
    <name>ChannelMember</name>
    <message>
        <source>_ChangeRoll</source>
        <translation>تغییر سطح دسترسی کاربر</translation>
    </message>
    <message>
        <source>_Delete</source>
        <translation>حذف</translation>
    </message>
    <message>
        <source>_ViewProfile</source>
        <translation>نمایش مشخصات</translation>
    </message>
</context>
<context>
    <name>ChannelManagement</name>
    <message>
        <source>_ChannelManagement</source>
        <translation>مدیریت کانال</translation>
    </message>
    <message>
        <source>_DeleteChannel</source>
        <translation>حذف کانال</translation>
    </message>
    <message>
        <source>_DeleteChannelWarningMess</source>
        <translation>آیا می‌خواهید کانال را حذف کنید؟</translation>
    </message>
    <message>
        <source>_EditChannelInformation</source>
        <translation>ویرایش اطلاعات کانال</translation>
    </message>
    <message>
        <source>_LeaveAndDeleteChannel</source>
        <translation>ترک کانال و حذف آن</translation>
    </message>
    <message>
        <source>_LeaveAndDeleteChannelWarningMess</source>
        <translation>آیا می‌خواهید کانال را ترک و حذف کنید؟</translation>
    </message>
    <message>
        <source>_No</source>
        <translation>خیر</translation>
    </message>
    <message>
        <source>_Yes</source>
        <translation>بله</translation>
    </message>
</context>
<context>
    <name>ChannelAddMember</name>
    <message>
        <source>_ChannelMembers</source>
        <translation>اعضای کانال</translation>
    </message>
    <message>
        <source>_cancel</source>
        <translation>انصراف</translation>
    </message>
    <message>
        <source>_confirm</source>
        <translation>تایید</translation>
    </message>
</context>
<context>
    <name>CustomKeyboardButton</name>
    <message>
        <source>_start</source>
        <translation>شروع</translation>
    </message>
</context>
<context>
    <name>ChatWindowForChannelPreview</name>
    <message>
        <source>_FollowString</source>
        <translation>دنبال کردن</translation>
    </message>
</context>
<context>
    <name>ChannelProfileNormal</name>
    <message>
        <source>_ChannelDescription</source>
        <translation>توضیحات کانال :</translation>
    </message>
    <message>
        <source>_ChannelURL</source>
        <translation>لینک کانال :</translation>
    </message>
    <message>
        <source>_LeaveChannel</source>
        <translation>ترک کانال</translation>
    </message>
    <message>
        <source>_LeaveChannelWarningMessage</source>
        <translation>آیا می‌خواهید کانال را ترک کنید؟</translation>
    </message>
    <message>
        <source>_Linkes</source>
        <translation>لینک‌ها</translation>
    </message>
    <message>
        <source>_Media</source>
        <translation>رسانه‌ها</translation>
    </message>
    <message numerus="yes">
        <source>_MembersCount</source>
        <translation>
            <numerusform>نفر عضو</numerusform>
        </translation>
    </message>
    <message>
        <source>_Notices</source>
        <translation>اطلاع‌رسانی‌ها</translation>
    </message>
    <message>
        <source>_PictureAndMovie</source>
        <translation>عکس و فیلم</translation>
    </message>
    <message>
        <source>_ReportAbuse</source>
        <translation>گزارش تخلفات</translation>
    </message>
    <message>
        <source>_ViewChannel</source>
        <translation>مشاهده کانال</translation>
    </message>
    <message>
        <source>_Voices</source>
        <translation>فایل‌های صوتی</translation>
    </message>
</context>
<context>
    <name>BotProfile</name>
    <message>
        <source>_description</source>
        <translation>توضیحات:</translation>
    </message>
    <message>
        <source>_id</source>
        <translation>شناسه:</translation>
    </message>
    <message>
        <source>_stopBot</source>
        <translation>متوقف کردن بات</translation>
    </message>
</context>
<context>
    <name>Setting</name>
    <message>
        <source>_Setting</source>
        <translation>تنظیمات</translation>
    </message>
    <message>
        <source>_General</source>
        <translation>عمومی</translation>
    </message>
    <message>
        <source>_LanguageSelect</source>
        <translation>انتخاب زبان</translation>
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
        <translation>نحوه ارسال پیام</translation>
    </message>
    <message>
        <source>_SendbyEnter</source>
        <translation>ارسال با &quot;Enter&quot;</translation>
    </message>
    <message>
        <source>_SendbyCtrlEnter</source>
        <translation>ارسال با &quot;Ctrl+Enter&quot;</translation>
    </message>
    <message>
        <source>_NotificationPart</source>
        <translation>اطلاع‌رسانی</translation>
    </message>
    <message>
        <source>_NotifActive</source>
        <translation>فعال بودن اطلاع‌رسانی</translation>
    </message>
    <message>
        <source>_ShowMessagePreview</source>
        <translation>پیش‌نمایش پیام</translation>
    </message>
    <message>
        <source>_Multimedia</source>
        <translation>رسانه‌ها</translation>
    </message>
    <message>
        <source>_AutomaticDownload</source>
        <translation>دانلود خودکار</translation>
    </message>
    <message>
        <source>_Photo</source>
        <translation>عکس</translation>
    </message>
    <message>
        <source>_Video</source>
        <translation>ویدئو</translation>
    </message>
    <message>
        <source>_File</source>
        <translation>فایل</translation>
    </message>
    <message>
        <source>_privacySecurity</source>
        <translation>حریم خصوصی و امنیت</translation>
    </message>
    <message>
        <source>_SetLocalPassword</source>
        <translation>تنظیم رمز ورود به برنامه</translation>
    </message>
    <message>
        <source>_changeLocalPassword</source>
        <translation>تغییر رمز ورود</translation>
    </message>
    <message>
        <source>_DisableLocalPassword</source>
        <translation>غیر فعال کردن</translation>
    </message>
    <message>
        <source>_ConnectionType</source>
        <translation>نوع اتصال</translation>
    </message>
    <message>
        <source>_ActiveSessions</source>
        <translation>نشست‌های فعال</translation>
    </message>
    <message>
        <source>_Apearance</source>
        <translation>مشخصات ظاهری</translation>
    </message>
    <message>
        <source>_ChooseFont</source>
        <translation>انتخاب فونت</translation>
    </message>
    <message>
        <source>_IranSans</source>
        <translation>ایران سنس</translation>
    </message>
    <message>
        <source>_NotoNaskhArabic</source>
        <translation>نوتو نسخ عربی</translation>
    </message>
    <message>
        <source>_OpenSans</source>
        <translation>اوپن سنس</translation>
    </message>
    <message>
        <source>_InterfaceScale</source>
        <translation>مقیاس رابط کاربری</translation>
    </message>
    <message>
        <source>_AutoScaleStr</source>
        <translation>تعیین خودکار</translation>
    </message>
    <message>
        <source>_ApplyScaleFactor</source>
        <translation>اعمال</translation>
    </message>
    <message>
        <source>_ChoosebackGroundPhoto</source>
        <translation>انتخاب عکس پس زمینه</translation>
    </message>
    <message>
        <source>_ChooseTheme</source>
        <translation>بارگذاری قالب کاربری</translation>
    </message>
    <message>
        <source>_ResetThemeToDefault</source>
        <translation>بازگردانی قالب کاربری پیش‌فرض</translation>
    </message>
    <message>
        <source>Select Theme File</source>
        <translation>فایل قالب کاربری را انتخاب کنید</translation>
    </message>
    <message>
        <source>Kelvani+ Theme Files(%1)</source>
        <translation>فایل‌های قالب کاربری (%1)</translation>
    </message>
    <message>
        <source>_ThemeNotValid</source>
        <translation>فایل قالب کاربری معتبر نمی‌باشد.</translation>
    </message>
    <message>
        <source>_LanguageChange</source>
        <translation>آیا مایل به تغییر زبان هستید؟ در صورت تایید برنامه بسته شده و مجددا اجرا خواهد شد.</translation>
    </message>
    <message>
        <source>_ScaleNeedtoReset</source>
        <translation>به منظور اعمال تغییرات نیاز به اجرای دوباره نرم‌افزار است. آیا مطمئن هستید؟</translation>
    </message>
    <message>
        <source>_Edit</source>
        <translation>ویرایش</translation>
    </message>
    <message>
        <source>_DeleteProfilePic</source>
        <translation>حذف عکس پروفایل</translation>
    </message>
    <message>
        <source>_DeleteProfilePicWarning</source>
        <translation>آیا عکس پروفایل حذف شود؟</translation>
    </message>
    <message>
        <source>_AvatarUploadSuccessFull</source>
        <translation>عکس پروفایل با موفقیت تغییر یافت</translation>
    </message>
    <message>
        <source>_AvatarUploadError</source>
        <translation>تغییر عکس پروفایل با مشکل مواجه شد</translation>
    </message>
</context>
<context>
    <name>NoticeText</name>
    <message>
        <source>_ChannelEdited</source>
        <translation>اطلاعات کانال ویرایش شد</translation>
    </message>
</context>
<context>
    <name>GroupNoticeText</name>
    <message>
        <source>_noticeLeft</source>
        <translation>خروج %1 از گروه</translation>
    </message>
    <message>
        <source>_noticeJoinedByLink</source>
        <translation>پیوستن %1 به گروه با پیوند گروه</translation>
    </message>
    <message>
        <source>_noticeJoined</source>
        <translation>پیوستن %1 به گروه</translation>
    </message>
    <message>
        <source>_noticeAdded</source>
        <translation>افزوده شدن %2 به گروه به دست %1</translation>
    </message>
    <message>
        <source>_noticeRemoved</source>
        <translation>برداشته شدن %2 از گروه به دست %1</translation>
    </message>
    <message>
        <source>_noticeMadeAdministrator</source>
        <translation>مدیر شدن %2 به دست %1</translation>
    </message>
    <message>
        <source>_noticeMadeMember</source>
        <translation>عضو شدن %2 به دست %1</translation>
    </message>
    <message>
        <source>_noticeEdited</source>
        <translation>تغییر مشخصات گروه به دست %1</translation>
    </message>
    <message>
        <source>_noticeCreated</source>
        <translation>ساخته شدن گروه به دست %1</translation>
    </message>
    <message>
        <source>_noticeYou</source>
        <translation>شما</translation>
    </message>
    <message>
        <source>_noticeYouObject</source>
        <translation>شما</translation>
    </message>
    <message>
        <source>_noticeMember</source>
        <translation>یک عضو</translation>
    </message>
    <message>
        <source>_noticeMemberObject</source>
        <translation>یک عضو</translation>
    </message>
</context>
<context>
    <name>StorageNotice</name>
    <message>
        <source>_diskFullNotice</source>
        <translation>دیسک پر است و پیام‌های تازه ذخیره نمی‌شوند. کمی از فضای دیسک را آزاد کنید؛ متن‌هایی که فرستاده نشدند روی صفحه می‌مانند و ناموفق نشان داده می‌شوند.</translation>
    </message>
    <message>
        <source>_historyDamagedNotice</source>
        <translation>بخشی از تاریخچهٔ گفتگوها که روی این دستگاه ذخیره شده بود آسیب دیده است. آنچه سالم مانده مثل قبل نشان داده می‌شود و بقیه هنگام خواندن پیام‌های قبلی دوباره از سرور گرفته می‌شود.</translation>
    </message>
</context>
<context>
    <name>DesktopStartup</name>
    <message>
        <source>_instanceDoesNotAnswer</source>
        <translation>Kelvani+ در این رایانه در حال اجراست اما پاسخ نمی‌دهد. آن را ببندید و سپس Kelvani+ را دوباره باز کنید.</translation>
    </message>
</context>
<context>
    <name>KelvaniDesktop</name>
    <message>
        <source>_signInRecordDamaged</source>
        <translation>اطلاعات ورود در این رایانه آسیب دیده است؛ لطفا دوباره وارد شوید. گفتگوها و تاریخچه آن‌ها در این رایانه باقی می‌مانند.</translation>
    </message>
</context>
</TS>
